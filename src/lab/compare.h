// The figures of several routines on one page, and the three ways `compare`
// and `growth` print them: a table aligned for a terminal, CSV and JSON.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lab/counting.h"
#include "lab/lab_page.h"
#include "page/page_choices.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

enum class figures_format { table, csv, json };

struct routine_figures {
    const algorithm_row* row;
    int count;
    run_counts counts;
    double plain_us;
};

// The slowed labels of the slow motion menu: every row but the first, which
// does not pause.
constexpr std::span<const slow_motion_row> slowed_rows{slow_motion_table + 1,
                                                       slow_motion_table + slow_motion_count};

routine_figures measure_routine(const algorithm_row& row, const page_image& page, int count);

// `compare`: one row per routine, all on the same page and count.
std::string compare_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                         figures_format format);

// `growth`: one row per routine and count (CSV), or one entry per routine
// holding its counts (JSON).
std::string growth_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                        figures_format format);

// A time at a slow motion label as a person reads it: "3.5 s", "4:05", "4:05:45".
std::string duration_text(double seconds);

}  // namespace ravelbox::lab
