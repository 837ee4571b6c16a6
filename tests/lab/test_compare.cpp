// The compare table as a newcomer reads it on an 80-column terminal: the
// counts first, the times second, every column in the header and the legend,
// the units as the locale can show them; CSV and JSON keep their fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lab/outputs/compare.h"
#include "support/first_page.h"

namespace ravelbox::lab {
namespace {

// Splits at each newline: blank lines inside the text are kept, while a closing newline adds no
// empty line at the end.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every routine counted on the first page; the times made up, as a machine
// five times slower than the one the README's figures come from gives them
// under load, so that the widths are tried at their widest.
std::vector<routine_figures> all_routines() {
    // One page is loaded and every routine is counted on it, so the figures differ by routine and
    // not by input. Each count_run must leave the page unchanged for the next.
    const page_image page = first_page();
    std::vector<routine_figures> figures;
    // The loop variable has to be a reference: each figure keeps &row, which must point into
    // algorithm_table and not at a copy that dies with the iteration. The four made-up times are
    // the median, fastest and slowest in microseconds, then the number of runs.
    for (const algorithm_row& row : algorithm_table)
        figures.push_back({
            &row, page_cells, count_run(row, page, page_cells), {12345.6, 11234.5, 23456.7, 101}
        });
    return figures;
}

TEST(compare_table, every_line_fits_80_columns_unless_wide) {
    const std::vector<routine_figures> figures = all_routines();
    // A file of the longest name the page takes, as well as the random page;
    // the name is held in code page 437 and shown in UTF-8 (0x82 is e-acute).
    const page_choice file{1, std::string(78, 'f') + "\x82", text_filter::punctuation};
    // The last letter takes two bytes in UTF-8, so these 79 characters are 80 bytes long;
    // text_columns has to measure a line by what is seen, not by its size.
    const std::string file_shown = std::string(78, 'f') + "\u00e9";
    for (const page_choice& choice : {page_choice{}, file}) {
        for (const bool utf8 : {false, true}) {
            const std::string text =
                compare_text(figures, choice, figures_format::table, table_style{false, utf8});
            for (const std::string& line : lines_of(text))
                EXPECT_LE(text_columns(line), 80u) << (utf8 ? "UTF-8: " : "ASCII: ") << line;
            // The whole name must be found in one piece, with the ASCII style too. At 79 columns
            // it leaves room for one more on its line, so a label such as "file " cannot stand
            // beside it.
            EXPECT_NE(text.find(choice.file.empty() ? "random page 1" : file_shown),
                      std::string::npos);
        }
    }
    // The wide style has to go past 80 columns at least once, which also shows that text_columns
    // can report more than the limit tested above.
    std::size_t widest = 0;
    for (const std::string& line :
         lines_of(compare_text(figures, {}, figures_format::table, table_style{true, true})))
        widest = std::max(widest, text_columns(line));
    EXPECT_GT(widest, 80u);
}

// The header's second line, found by the column that opens it.
std::vector<std::string> headers(const std::string& text) {
    // One entry comes back for each table printed, in printed order. The match is tied to the
    // start of the line and takes in the blank after the word, so a sentence that mentions a
    // routine further along is not counted.
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text))
        if (line.rfind("routine ", 0) == 0) found.push_back(line);
    return found;
}

TEST(compare_table, counts_first_then_times_or_one_wide_table) {
    const std::vector<routine_figures> figures = all_routines();
    const std::string narrow = compare_text(figures, {}, figures_format::table, {false, true});
    const std::vector<std::string> two = headers(narrow);
    // An ASSERT, because two[0] and two[1] are indexed next and would be out of range if fewer
    // tables were printed.
    ASSERT_EQ(two.size(), 2u);
    // Each name must be present in the first header and absent from the second, so a count column
    // that moves to the times or is repeated there fails. The search is by substring: a new time
    // heading that contains one of these words would fail as well.
    for (const char* name :
         {"key", "compared", "reads", "stores", "changes", "points", "stack", "order"}) {
        EXPECT_NE(two[0].find(name), std::string::npos) << name;
        EXPECT_EQ(two[1].find(name), std::string::npos) << name;
    }
    for (const char* name : {"median", "range", "at 2", "at 4", "at 8", "at 16", "at 32"}) {
        EXPECT_EQ(two[0].find(name), std::string::npos) << name;
        EXPECT_NE(two[1].find(name), std::string::npos) << name;
    }
    // Each routine once in each table, in the registry's order.
    for (const algorithm_row& row : algorithm_table) {
        // The blank after the name stops it from matching a longer word that begins with the same
        // letters.
        const std::string start = std::string(row.name) + " ";
        int rows = 0;
        for (const std::string& line : lines_of(narrow)) rows += line.rfind(start, 0) == 0;
        EXPECT_EQ(rows, 2) << row.name;
    }
    EXPECT_NE(narrow.find("plain time, µs"), std::string::npos);
    EXPECT_NE(narrow.find("slow motion run, h:mm:ss"), std::string::npos);

    // The style is now wide and ASCII: a single header holds the time columns too, and "us"
    // replaces the micro sign in the whole output, legend included.
    const std::string wide = compare_text(figures, {}, figures_format::table, {true, false});
    ASSERT_EQ(headers(wide).size(), 1u);
    EXPECT_NE(headers(wide)[0].find("at 32"), std::string::npos);
    EXPECT_NE(wide.find("plain time, us"), std::string::npos);
    EXPECT_EQ(wide.find("µ"), std::string::npos);
    EXPECT_NE(wide.find("5,406,104"), std::string::npos);  // bubble sort's reads, grouped
}

TEST(compare_table, rows_say_key_dash_and_durations) {
    const std::string text = compare_text(all_routines(), {}, figures_format::table, {});
    // Gives the table-th row that opens with the name, counted from 0: with two tables, 0 is the
    // row of counts and 1 the row of times. seen goes up only on a match, since && stops before it
    // otherwise. A missing row gives an empty string.
    auto row_of = [&](const std::string& name, int table) {
        int seen = 0;
        for (const std::string& line : lines_of(text))
            if (line.rfind(name + " ", 0) == 0 && seen++ == table) return line;
        return std::string();
    };
    // Compared as a whole line, so widths and alignment are fixed too. The dashes stand for no
    // key, no stack and no order to judge, while the five counts are real zeros.
    EXPECT_EQ(row_of("your sort", 0),
              "your sort             -           0       0       0       0      0     - -");
    EXPECT_NE(row_of("radix exchange", 0).find(" bits "), std::string::npos);
    EXPECT_NE(row_of("quicksort", 0).find(" cell "), std::string::npos);
    EXPECT_NE(row_of("heapsort", 0).find(" char "), std::string::npos);
    // Bubble sort: 917452 checkpoints, 917 s at 2 and 14679 s at 32.
    const std::string bubble = row_of("bubble sort", 1);
    // The times are rounded to whole microseconds: 12345.6 to 12346, 23456.7 to 23457, and the
    // exact half 11234.5 to the even 11234.
    EXPECT_NE(bubble.find(" 12346 11234-23457 "), std::string::npos) << bubble;
    EXPECT_NE(bubble.find(" 0:15:17 "), std::string::npos) << bubble;
    // The blank in front belongs to the match, so that 14:04:39 would fail. 14679 s is 4 hours
    // (14400), 4 minutes (240) and 39 seconds.
    EXPECT_EQ(bubble.substr(bubble.size() - 8), " 4:04:39") << bubble;
}

TEST(compare_table, legend_names_every_column_and_the_dash) {
    const std::string text = compare_text(all_routines(), {}, figures_format::table, {});
    // Cut from the legend's first line on, so that a word found only in the headers or rows cannot
    // pass for an explanation. With no such line, substr throws and the test fails.
    const std::string legend = text.substr(text.find("\nkey: "));
    for (const char* said :
         {"key:", "compared:", "reads, stores:", "exchanges:",
          "checkpoints: the pauses a slowed run makes", "stack:", "in order:", "plain time:",
          "at L:", "- the routine keeps no ranges", "- the routine has no key", "- no key"})
        EXPECT_NE(legend.find(said), std::string::npos) << said;
}

struct duration_case {
    double seconds;
    const char* text;
};

TEST(compare_table, durations_are_hours_minutes_seconds) {
    // Seconds are rounded before they are split, so 59.6 carries into a full minute. A half goes
    // up, 0.5 to 1, and hours are not wrapped into days: 360000 s is 100 hours.
    const duration_case cases[] = {
        {0,        "0:00:00"  },
        {0.49,     "0:00:00"  },
        {0.5,      "0:00:01"  },
        {59.6,     "0:01:00"  },
        {3599.4,   "0:59:59"  },
        {3600,     "1:00:00"  },
        {14679.2,  "4:04:39"  },
        {360000.0, "100:00:00"},
    };
    for (const duration_case& c : cases) EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
}

// A null pointer is a variable that is not set, an empty string one set to nothing; both pass the
// decision on to the next variable.
struct locale_case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
};

TEST(compare_table, the_locale_decides_on_utf8) {
    // The first variable with a value decides alone, even if a later one names UTF-8. What counts
    // is the part after the dot and before any @, written UTF-8 or utf8.
    const locale_case cases[] = {
        {nullptr, nullptr,       "en_US.UTF-8",      true },
        {"",      "",            "C.utf8",           true },
        {nullptr, nullptr,       "de_DE.UTF-8@euro", true },
        {"C",     nullptr,       "en_US.UTF-8",      false}, // LC_ALL wins
        {"",      "en_GB.UTF-8", "C",                true }, // then LC_CTYPE
        {nullptr, "POSIX",       "en_US.UTF-8",      false},
        {nullptr, nullptr,       "en_US.ISO-8859-1", false},
        {nullptr, nullptr,       "UTF-8",            false}, // no codeset
        {nullptr, nullptr,       nullptr,            false},
        {nullptr, nullptr,       "en_US.utf16",      false},
    };
    for (const locale_case& c : cases)
        EXPECT_EQ(utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(compare_figures, csv_and_json_keep_their_fields_and_add_the_spread) {
    const std::vector<routine_figures> figures = all_routines();
    const std::string csv = compare_text(figures, {}, figures_format::csv);
    // The closing newline is part of the match, so a field added at the end fails as surely as one
    // renamed or moved.
    EXPECT_EQ(csv.rfind("routine,code_name,key,count,comparisons,reads,stores,exchanges,"
                        "checkpoints,stack,in_order,plain_time_us,seconds_at_2,seconds_at_4,"
                        "seconds_at_8,seconds_at_16,seconds_at_32,plain_fastest_us,"
                        "plain_slowest_us,plain_runs,shape,seed\n",
                        0),
              0u);
    // The figures hang together: 3569340 comparisons are 1860 passes of 1919, and the reads are
    // those comparisons, one more per pass and two per exchange, 5406104 in all. Seconds are
    // 917452 checkpoints times the pause, from 0.001 s at 2 to 0.016 s at 32. A missing stack or
    // seed is an empty field.
    EXPECT_NE(csv.find("\nbubble sort,bubble_sort,character,1920,3569340,5406104,1834904,917452,"
                       "917452,,true,12345.600,917.452,1834.904,3669.808,7339.616,14679.232,"
                       "11234.500,23456.700,101,random,\n"),
              std::string::npos)
        << csv;
    const std::string json = compare_text(figures, {}, figures_format::json);
    EXPECT_NE(json.find("\"plain_time_us\":12345.600,\"seconds_at\":{\"2\":917.452,"),
              std::string::npos);
    // The brace right after the runs makes these three the last fields of their object.
    EXPECT_NE(json.find("\"plain_fastest_us\":11234.500,\"plain_slowest_us\":23456.700,"
                        "\"plain_runs\":101}"),
              std::string::npos);
}

}  // namespace
}  // namespace ravelbox::lab
