// The line of code behind each operation: every routine's header is built
// into the lab, and the held run lights, for each operation, the line of
// that header that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/run/routine_source.h"
#include "lab/run/run_log.h"

namespace ravelbox::lab {
namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string source_tree() {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/"));
}

TEST(routine_source, every_routine_has_its_own_header_built_in) {
    for (const algorithm_row& row : algorithm_table) {
        const routine_source source = source_of(row);
        const std::string file = std::string("src/sorts/") + row.code_name + ".h";
        EXPECT_EQ(source.file, file);
        EXPECT_EQ(source.text, file_text(source_tree() + "/" + file)) << row.code_name;
    }
    algorithm_row own = algorithm_table[0];
    own.code_name = "mine.lua";
    own.source_text = "-- my sort\nreturn 1\n";
    EXPECT_EQ(source_of(own).file, "mine.lua");
    EXPECT_EQ(source_of(own).text, own.source_text);
    EXPECT_EQ(line_of(own.source_text, 2), "return 1");
    EXPECT_EQ(line_of(own.source_text, 3), "");
    EXPECT_EQ(line_of(own.source_text, 0), "");
}

}  // namespace
}  // namespace ravelbox::lab

namespace ravelbox::lab {
namespace {

page_image page_of(const char* shape) {
    page_choice choice;
    if (shape != nullptr) choice.shape = find_shape(shape);
    page_image page;
    EXPECT_TRUE(load_page(choice, page_cells, page));
    return page;
}

// Where each routine first reads, compares, moves and pauses, as the line
// holding each text: the first move on the random page and on the nearly
// sorted one ("" where a routine makes none in the operations looked at).
struct first_lines {
    const char* code_name;
    const char* read;
    const char* compare;
    const char* checkpoint;
    const char* move_on_random;
    const char* move_on_shaped;
};
constexpr first_lines first_lines_table[] = {
    {"quicksort",             "v = page.cell_key(lo)",                                          "page.cell_key(i) < v",
     "page.step(slow) == 1) return;\n            page.swap_cells(i, j)",                                                                                                                          "page.swap_cells(i, j)",
     "page.swap_cells(i, j)"                                                                                                                                                                                                                                                                                                             },
    {"quicker_quicksort",     "page.char_key(hi) < page.char_key(lo)",
     "page.char_key(hi) < page.char_key(lo)",                                                                                           "page.step(slow) == 1) return;\n        const auto next",
     "page.swap_chars(cell_offset(lo), cell_offset(hi))",                                                                                                                                                                                                                          "page.swap_chars(cell_offset(next), cell_offset(mid))"},
    {"median_of_3_quicksort", "page.cell_key(lo) > page.cell_key(hi)) page.swap_cells(lo, hi)",
     "page.cell_key(lo) > page.cell_key(hi)) page.swap_cells(lo, hi)",                                                                  "return;\n    page.swap",
     "page.cell_key(lo) > page.cell_key(hi)) page.swap_cells(lo, hi)",                                                                                                                                                                                                             "page.swap_cells(i16(lo + 1), mid)"                   },
    {"singleton_sort",        "t = cells.chr(mid);\n            if (cells.key(i)",
     "cells.key(i) > view.key_of(t)) {\n                cells.exchange(i, mid);\n                t "
     "= "
     "cells.chr(mid);\n            }",                                                                                                  "view.step(",                                             "cells.exchange(i, mid);\n                t = cells.chr(mid);\n            }\n",
     "cells.set_chr(l, cells.chr(k))"                                                                                                                                                                                                                                                                                                    },
    {"heap_sort",             "x = a.chr(l)",                                                   "!(x_key < a.key(j))",                  "page.step(",                                             "a.set_chr(i, x)",
     "a.set_chr(i, a.chr(j))"                                                                                                                                                                                                                                                                                                            },
    {"treesort_3",            "x = page.chr(p)",                                                "page.key_of(right) > page.key_of(y)",
     "page.step(slow) == 1) return true",                                                                                                                                                         "page.set_chr(p, x)",                                                            "page.set_chr(p, x)"                                  },
    {"shell_sort_1",          "x = page.chr(i)",                                                "page.key_of(y) > x_key",               "page.step(",
     "page.set_chr(hole, x)",                                                                                                                                                                                                                                                      "page.set_chr(hole, x)"                               },
    {"shell_sort_2",          "low = page.chr(d)",                                              "page.key_of(high) < page.key_of(low)", "page.step(",
     "page.set_chr(d, high)",                                                                                                                                                                                                                                                      "page.set_chr(d, high)"                               },
    {"simple_sifting",        "x = page.chr(i)",                                                "page.key_of(y) > x_key",               "page.step(",
     "page.set_chr(j + 1, y)",                                                                                                                                                                                                                                                     "page.set_chr(j + 1, x)"                              },
    {"straight_insertion",    "greatest = page.char_key(b)",                                    "page.char_key(s) >= greatest",
     "page.step(",                                                                                                                                                                                "page.swap_chars(",                                                              "page.swap_chars("                                    },
    {"shuttle_sort",          "page.char_key(d + 1) < page.char_key(d)",
     "page.char_key(d + 1) < page.char_key(d)",                                                                                         "page.step(",                                             "page.swap_chars(",
     "page.swap_chars("                                                                                                                                                                                                                                                                                                                  },
    {"bubble_sort",           "low = count >= 2 ? page.chr(0)",                                 "page.key_of(high) < page.key_of(low)",
     "page.step(",                                                                                                                                                                                "page.swap_read_chars(",                                                         "page.swap_read_chars("                               },
    {"radix_exchange",        "cells.chr(k) & mask",                                            "",                                     "page.step(",                                             "cells.exchange(i, j)",
     "cells.exchange(i, j)"                                                                                                                                                                                                                                                                                                              },
};

// The line (from 1) on which `marker` stands in `text`; 0 when nowhere, or
// when the text holds it twice.
int line_holding(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos || text.find(marker, at + 1) != std::string_view::npos)
        return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// What the line of an operation of each kind calls, one of these at least.
struct kind_calls {
    op_kind kind;
    const char* calls[3];
};
constexpr kind_calls kind_calls_table[] = {
    {op_kind::read,           {"chr(", "key(", "exchange("}      },
    {op_kind::read_cell,      {"cell_key("}                      },
    {op_kind::compare,        {"key"}                            },
    {op_kind::store,          {"set_chr(", "exchange("}          },
    {op_kind::exchange,       {"swap_chars(", "swap_read_chars("}},
    {op_kind::exchange_cells, {"swap_cells("}                    },
    {op_kind::checkpoint,     {"step("}                          },
};

bool calls_its_kind(op_kind kind, std::string_view line) {
    for (const kind_calls& row : kind_calls_table) {
        if (row.kind != kind) continue;
        for (const char* call : row.calls)
            if (call != nullptr && line.find(call) != std::string_view::npos) return true;
    }
    return false;
}

// The position of the first operation of each kind and of the first move,
// over the log as the held run decodes it; and every operation's line
// calls what the operation is.
struct first_positions {
    long long of_kind[logged_kinds] = {};
    long long move = 0;
};

first_positions walk(const held_run& run, const page_image& start, std::string_view text) {
    // Whether each line calls what each kind of operation is, found once.
    std::vector<std::array<bool, logged_kinds>> calls(1);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    for (int line = 1; line <= lines; ++line) {
        std::array<bool, logged_kinds>& row = calls.emplace_back();
        for (int k = 0; k < logged_kinds; ++k)
            row[std::size_t(k)] = calls_its_kind(static_cast<op_kind>(k), line_of(text, line));
    }
    first_positions at;
    page_image page = start;
    const std::string log = run.log();
    log_cursor cursor;
    for (long long n = 1; n <= run.operations(); ++n) {
        const operation op = take_operation(log, cursor, page, run.row().key).op;
        long long& first = at.of_kind[static_cast<int>(op.kind)];
        if (first == 0) first = n;
        const bool moves = op.kind == op_kind::store || op.kind == op_kind::exchange ||
                           op.kind == op_kind::exchange_cells;
        if (moves && at.move == 0) at.move = n;
        const auto line = static_cast<std::size_t>(op.line);
        if (line >= calls.size() || !calls[line][static_cast<std::size_t>(op.kind)])
            ADD_FAILURE() << run.row().code_name << " operation " << n << " on line " << op.line;
    }
    return at;
}

void expect_lit(const held_run& run, long long at, const char* marker, std::string_view text,
                const std::string& where) {
    if (*marker == '\0') {
        EXPECT_EQ(at, 0) << where;
        return;
    }
    ASSERT_NE(at, 0) << where;
    const int line = line_holding(text, marker);
    ASSERT_NE(line, 0) << where << ": no single line holds " << marker;
    run_state state;
    run.state_at(at, state);
    EXPECT_EQ(state.last.line, line) << where << " at operation " << at;
}

TEST(routine_source, each_operation_lights_the_line_that_made_it) {
    for (const char* shape : {static_cast<const char*>(nullptr), "nearly-sorted"}) {
        const page_image page = page_of(shape);
        for (const first_lines& want : first_lines_table) {
            const algorithm_row* row = nullptr;
            for (const algorithm_row& r : algorithm_table)
                if (std::string_view(r.code_name) == want.code_name) row = &r;
            ASSERT_NE(row, nullptr) << want.code_name;
            const held_run run(*row, page);
            const std::string_view text = source_of(*row).text;
            const first_positions at = walk(run, page, text);
            const std::string where = std::string(want.code_name) + (shape ? " shaped" : " random");
            const long long read = std::min(at.of_kind[0] ? at.of_kind[0] : run.operations(),
                                            at.of_kind[1] ? at.of_kind[1] : run.operations());
            expect_lit(run, read, want.read, text, where + " first read");
            expect_lit(run, at.of_kind[static_cast<int>(op_kind::compare)], want.compare, text,
                       where + " first comparison");
            expect_lit(run, at.of_kind[static_cast<int>(op_kind::checkpoint)], want.checkpoint,
                       text, where + " first checkpoint");
            expect_lit(run, at.move, shape ? want.move_on_shaped : want.move_on_random, text,
                       where + " first move");
        }
    }
}

}  // namespace
}  // namespace ravelbox::lab
