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

// Where a routine first makes an operation of a kind (tests/lab/source_lines.txt).
struct first_line {
    std::string routine;
    std::string what;  // read, compare, checkpoint or move
    std::string page;  // random, shaped or any
    std::string text;  // the text the lit line begins, \n a line end; empty: none
};

std::vector<first_line> read_first_lines() {
    std::ifstream in(source_tree() + "/tests/lab/source_lines.txt");
    EXPECT_TRUE(in);
    std::vector<first_line> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        first_line row;
        words >> row.routine >> row.what >> row.page;
        std::getline(words >> std::ws, row.text);
        for (std::size_t at; (at = row.text.find("\\n")) != std::string::npos;)
            row.text.replace(at, 2, "\n");
        rows.push_back(row);
    }
    return rows;
}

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

void expect_lit(const held_run& run, long long at, const std::string& marker, std::string_view text,
                const std::string& where) {
    if (marker.empty()) {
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

long long first_of(const first_positions& at, const std::string& what, long long none) {
    const auto of = [&](op_kind kind) { return at.of_kind[static_cast<int>(kind)]; };
    if (what == "read") {
        const long long a = of(op_kind::read) ? of(op_kind::read) : none;
        const long long b = of(op_kind::read_cell) ? of(op_kind::read_cell) : none;
        return std::min(a, b);
    }
    if (what == "compare") return of(op_kind::compare);
    if (what == "checkpoint") return of(op_kind::checkpoint);
    return at.move;
}

TEST(routine_source, each_operation_lights_the_line_that_made_it) {
    const std::vector<first_line> rows = read_first_lines();
    ASSERT_FALSE(rows.empty());
    for (const char* shape : {static_cast<const char*>(nullptr), "nearly-sorted"}) {
        const page_image page = page_of(shape);
        const std::string page_word = shape ? "shaped" : "random";
        for (const algorithm_row& row : algorithm_table) {
            if (row.key == sort_key::none) continue;  // your sort makes no operation
            const held_run run(row, page);
            const std::string_view text = source_of(row).text;
            const first_positions at = walk(run, page, text);
            int checked = 0;
            for (const first_line& want : rows) {
                if (want.routine != row.code_name || (want.page != "any" && want.page != page_word))
                    continue;
                const std::string where = want.routine + " " + page_word + " first " + want.what;
                expect_lit(run, first_of(at, want.what, run.operations()), want.text, text, where);
                ++checked;
            }
            EXPECT_EQ(checked, 4) << row.code_name << " " << page_word;
        }
    }
}

}  // namespace
}  // namespace ravelbox::lab
