// The figures of several routines on one page, and the three ways `compare`
// and `growth` print them: a table aligned for a terminal, CSV and JSON.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "page/page_choices.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

enum class figures_format { table, csv, json };

struct routine_figures {
    const algorithm_row* row;
    int count;
    run_counts counts;
    plain_times plain;
};

// How the table is laid out: two tables within 80 columns (the counts, then
// the times), or one wide table; "µs" where the terminal takes UTF-8.
struct table_style {
    bool wide = false;
    bool utf8 = false;
};

// Whether the locale's character set is UTF-8, from LC_ALL, LC_CTYPE and
// LANG: the first of them that is set and not empty decides, as setlocale
// would choose (null or empty: not set).
bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);

// The slowed labels of the slow motion menu: every row but the first, which
// does not pause.
constexpr std::span<const slow_motion_row> slowed_rows{slow_motion_table + 1,
                                                       slow_motion_table + slow_motion_count};

routine_figures measure_routine(const algorithm_row& row, const page_image& page, int count);

// `compare`: one row per routine, all on the same page and count.
std::string compare_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                         figures_format format, const table_style& style = {});

// `growth`: one row per routine and count (CSV), or one entry per routine
// holding its counts (JSON).
std::string growth_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                        figures_format format);

// A time at a slow motion label as h:mm:ss, to the nearest second.
std::string duration_text(double seconds);

// Columns of a line of UTF-8 text as a terminal shows it (one a code point).
std::size_t text_columns(const std::string& text);

}  // namespace ravelbox::lab
