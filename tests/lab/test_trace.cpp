// The trace is exact: its stores and exchanges, replayed on the page its
// header gives, make the page the program's own run leaves, and at every
// checkpoint the page the program shows at that step.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/counting.h"
#include "lab/trace.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/temp_folder.h"

namespace ravelbox::lab {
namespace {

// The text after "key": up to the next comma or brace at its own level.
std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return {};
    std::size_t begin = at + key.size() + 3, end = begin;
    int depth = 0;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (depth == 0 && (c == ',' || c == '}')) break;
    }
    return line.substr(begin, end - begin);
}

long long number(const std::string& line, const std::string& key) {
    return std::stoll(field(line, key));
}

// "[a,b]" as two numbers; null as -1.
std::pair<long long, long long> pair_of(const std::string& line, const std::string& key) {
    const std::string text = field(line, key);
    const std::size_t comma = text.find(',');
    auto one = [](const std::string& t) { return t == "null" ? -1 : std::stoll(t); };
    return {one(text.substr(1, comma - 1)), one(text.substr(comma + 1, text.size() - comma - 2))};
}

std::string op_of(const std::string& line) {
    const std::string text = field(line, "op");
    return text.substr(1, text.size() - 2);
}

struct replayed {
    std::string start;
    std::string finished;
    std::vector<std::string> at_checkpoint;  // the page at checkpoint k is [k - 1]
    long long events = 0;
};

// Replays a JSON Lines trace, checking its numbering and what each exchange
// says the cells hold afterwards.
replayed replay(std::istream& in) {
    replayed r;
    std::string line;
    std::getline(in, line);
    const std::string hex = field(line, "start");
    for (std::size_t i = 1; i + 2 < hex.size(); i += 2)
        r.start.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string page = r.start;
    while (std::getline(in, line)) {
        ++r.events;
        EXPECT_EQ(number(line, "n"), r.events);
        const std::string op = op_of(line);
        if (op == "store") {
            page[number(line, "cell")] = static_cast<char>(number(line, "char"));
        } else if (op == "exchange" || op == "exchange_cells") {
            const auto [a, b] = pair_of(line, "cells");
            std::swap(page[a], page[b]);
            const auto [ca, cb] = pair_of(line, "chars");
            EXPECT_EQ(static_cast<std::uint8_t>(page[a]), ca) << line;
            EXPECT_EQ(static_cast<std::uint8_t>(page[b]), cb) << line;
        } else if (op == "checkpoint") {
            r.at_checkpoint.push_back(page);
            EXPECT_EQ(number(line, "k"), static_cast<long long>(r.at_checkpoint.size()));
        } else if (op == "read" || op == "read_cell") {
            EXPECT_EQ(static_cast<std::uint8_t>(page[number(line, "cell")]), number(line, "char"));
        } else {
            EXPECT_EQ(op, "compare") << line;
        }
    }
    r.finished = page;
    return r;
}

// The two routines whose pending ranges still move cells after a break
// (radix exchange's first exchange of each, median-of-3's three-cell order).
bool moves_after_a_break(const algorithm_row& row) {
    return row.routine == find_algorithm("radix_exchange")->routine ||
           row.routine == find_algorithm("median_of_3_quicksort")->routine;
}

class traces : public pc_test {
  protected:
    std::string trace_text(const trace_request& request, const page_image& page) {
        output_file out;
        const std::string path = folder.path("trace");
        EXPECT_TRUE(out.open(path));
        write_trace(request, page, out);
        EXPECT_TRUE(out.commit());
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    replayed replay_trace(const trace_request& request, const page_image& page) {
        std::istringstream in(trace_text(request, page));
        return replay(in);
    }

    // The program's routine on the screen: the page at each step call, and
    // at the end; step gives 1 from break_from on (0: never).
    struct screen_run {
        std::vector<std::string> at_step;
        std::string finished;
    };
    screen_run run_on_screen(const algorithm_row& row, const std::string& chars,
                             long break_from = 0) {
        screen_run r;
        test_page screen(chars, page_attribute);
        break_flag.store(0);
        step_watch watch(machine, break_from);
        watch.on_step = [&](long) { r.at_step.push_back(screen.chars()); };
        row.routine(screen.ref(), screen.count(), 1);
        machine.on_delay = nullptr;
        break_flag.store(0);
        r.finished = screen.chars();
        return r;
    }

    temp_folder folder;
};

TEST_F(traces, replay_to_the_programs_pages_for_every_routine_on_two_pages) {
    constexpr int count = 300;
    const page_choice pages[] = {
        {1, "", text_filter::none   },
        {2, "", text_filter::numeric}
    };
    std::mt19937 rng(14);
    for (const page_choice& choice : pages) {
        page_image page;
        ASSERT_TRUE(load_page(choice, page));
        for (const algorithm_row& row : algorithm_table) {
            SCOPED_TRACE(std::string(row.name) + " on " + source_text(choice));
            const trace_request request{&row, choice, count};
            const replayed r = replay_trace(request, page);
            const screen_run program = run_on_screen(row, r.start);
            ASSERT_EQ(r.start.size(), std::size_t{count});
            EXPECT_EQ(r.finished, program.finished);
            EXPECT_EQ(r.events, count_run(row, page, count).events);
            ASSERT_EQ(r.at_checkpoint.size(), program.at_step.size());
            if (program.at_step.empty()) continue;
            // At a random checkpoint: the page the screen shows at that step,
            // and, traced with a break there, the page a broken run leaves.
            const long k = std::uniform_int_distribution<long>(
                1, static_cast<long>(program.at_step.size()))(rng);
            EXPECT_EQ(r.at_checkpoint[k - 1], program.at_step[k - 1]) << "checkpoint " << k;
            const std::string broken_page = run_on_screen(row, r.start, k).finished;
            trace_request broken = request;
            broken.break_at = k;
            EXPECT_EQ(replay_trace(broken, page).finished, broken_page) << "break at " << k;
            if (!moves_after_a_break(row)) {
                EXPECT_EQ(r.at_checkpoint[k - 1], broken_page) << "break at " << k;
            }
        }
    }
}

// Radix exchange goes on into its pending ranges after a break, making the
// first exchange of each before it sees the break: there the broken page is
// not always the page at the checkpoint, and only a trace made with the break
// shows it.
TEST_F(traces, a_break_traced_shows_the_moves_made_after_it) {
    page_image page;
    ASSERT_TRUE(load_page({}, page));
    const algorithm_row& radix = *find_algorithm("radix_exchange");
    const replayed whole = replay_trace({&radix, {}, 300}, page);
    long moved_after = 0;
    for (std::size_t k = 1; k <= whole.at_checkpoint.size(); k += 7) {
        const auto at = static_cast<long long>(k);
        const replayed broken =
            replay_trace({&radix, {}, 300, trace_format::json_lines, 0, at}, page);
        if (broken.finished == whole.at_checkpoint[k - 1]) continue;
        ++moved_after;
        EXPECT_EQ(broken.finished, run_on_screen(radix, whole.start, static_cast<long>(k)).finished)
            << "break at " << k;
    }
    EXPECT_GT(moved_after, 0);
}

TEST_F(traces, the_header_names_routine_page_and_count_and_the_limit_cuts) {
    page_image page;
    ASSERT_TRUE(load_page({7, "", text_filter::uppercase}, page));
    const trace_request request{
        find_algorithm("shuttle sort"),
        {7, "", text_filter::uppercase},
        40,
        trace_format::json_lines,
        25
    };
    std::istringstream in(trace_text(request, page));
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(field(header, "routine"), "\"shuttle sort\"");
    EXPECT_EQ(field(header, "code_name"), "\"shuttle_sort\"");
    EXPECT_EQ(field(header, "source"), "\"random page 7\"");
    EXPECT_EQ(field(header, "filter"), "\"uppercase\"");
    EXPECT_EQ(field(header, "count"), "40");
    EXPECT_EQ(field(header, "limit"), "25");
    EXPECT_EQ(field(header, "start").size(), 2u + 2 * 40);
    long lines = 0;
    while (std::getline(in, line)) ++lines;
    EXPECT_EQ(lines, 25);
}

// The CSV form has the same events in the same columns order; the whole
// cells that quicksort exchanges replay there too.
TEST_F(traces, csv_lists_the_same_events) {
    page_image page;
    ASSERT_TRUE(load_page({}, page));
    const algorithm_row& row = *find_algorithm("quicksort");
    const replayed json = replay_trace({&row, {}, 120}, page);
    std::istringstream in(trace_text({&row, {}, 120, trace_format::csv}, page));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("# ravelbox-lab trace: routine \"quicksort\"", 0), 0u) << line;
    std::getline(in, line);
    EXPECT_EQ(line, "n,op,cell,value,cell_b,value_b,relation,result,checkpoint");
    std::string chars = json.start;
    long long events = 0, checkpoints = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string part; std::getline(cells, part, ',');) f.push_back(part);
        f.resize(9);
        ++events;
        EXPECT_EQ(std::stoll(f[0]), events);
        if (f[1] == "exchange_cells") std::swap(chars[std::stoi(f[2])], chars[std::stoi(f[4])]);
        if (f[1] == "checkpoint") {
            ++checkpoints;
            EXPECT_EQ(std::stoll(f[8]), checkpoints);
            EXPECT_EQ(chars, json.at_checkpoint[checkpoints - 1]);
        }
        if (f[1] == "compare") {
            EXPECT_TRUE(f[6] == "<" || f[6] == ">") << line;
            EXPECT_TRUE(f[7] == "true" || f[7] == "false") << line;
        }
    }
    EXPECT_EQ(events, json.events);
    EXPECT_EQ(chars, json.finished);
}

}  // namespace
}  // namespace ravelbox::lab
