// The trace is exact: its stores and exchanges, replayed on the page its
// header gives, make the page the program's own run leaves, and at every
// checkpoint the page the program shows at that step.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/outputs/compare.h"
#include "lab/outputs/trace.h"
#include "lab/run/counting.h"
#include "pc/cp437.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/temp_folder.h"

namespace ravelbox::lab {
namespace {

// The text after "key": up to the next comma or brace at its own level.
std::string field(const std::string& line, const std::string& key) {
    // The quotes and colon are part of the search, so a name that also occurs as a value is not
    // taken for the key. A missing key gives an empty string, which makes the number conversions
    // of the callers throw.
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return {};
    // The 3 skips the two quotes and the colon around the key. From {"n":3,"cells":[3,17]} the key
    // cells gives [3,17]: the comma inside stands at depth 1 and does not end the value. Only
    // brackets are counted, not quotes, so this suits values with no comma or closing brace inside
    // a string.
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
    // Throws when the key is absent or its value does not start with a number, which ends the test
    // instead of going on with a made-up 0.
    return std::stoll(field(line, key));
}

// "[a,b]" as two numbers; null as -1.
std::pair<long long, long long> pair_of(const std::string& line, const std::string& key) {
    const std::string text = field(line, key);
    const std::size_t comma = text.find(',');
    auto one = [](const std::string& t) { return t == "null" ? -1 : std::stoll(t); };
    // For [97,null] the comma is at 3: the first part is the 2 characters from 1, the second the 9
    // - 3 - 2 = 4 characters from 4, so the result is 97 and -1. No character code is negative, so
    // -1 cannot pass for one.
    return {one(text.substr(1, comma - 1)), one(text.substr(comma + 1, text.size() - comma - 2))};
}

std::string op_of(const std::string& line) {
    const std::string text = field(line, "op");
    // The value still has its JSON quotes; dropping the first and last character leaves the bare
    // word that replay compares.
    return text.substr(1, text.size() - 2);
}

// What a trace amounts to once replayed: the characters of the page at its start, at each
// checkpoint and at its end. Attributes are not kept. The header line is not counted in events.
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
    // The hex text still has its quotes, so it starts at 1 and stops before the closing one.
    // "4142" with its quotes has size 6: i = 1 gives 'A', i = 3 gives 'B', and i = 5 ends the
    // loop.
    for (std::size_t i = 1; i + 2 < hex.size(); i += 2)
        r.start.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string page = r.start;
    while (std::getline(in, line)) {
        ++r.events;
        // Events are numbered from 1 without gaps, so a dropped or doubled line shows up at once.
        EXPECT_EQ(number(line, "n"), r.events);
        const std::string op = op_of(line);
        if (op == "store") {
            page[number(line, "cell")] = static_cast<char>(number(line, "char"));
        } else if (op == "exchange" || op == "exchange_cells") {
            const auto [a, b] = pair_of(line, "cells");
            // Swap first, then compare: chars gives what the two cells hold after the exchange.
            // Both kinds of exchange are replayed alike because only characters are kept here.
            std::swap(page[a], page[b]);
            const auto [ca, cb] = pair_of(line, "chars");
            // The trace writes codes from 0 to 255, while char may be signed; without the cast,
            // code 200 would be compared as -56.
            EXPECT_EQ(static_cast<std::uint8_t>(page[a]), ca) << line;
            EXPECT_EQ(static_cast<std::uint8_t>(page[b]), cb) << line;
        } else if (op == "checkpoint") {
            // A copy of the whole page, since later events go on changing it. Pushing it before
            // the check makes the size equal to the number k the line must carry.
            r.at_checkpoint.push_back(page);
            EXPECT_EQ(number(line, "k"), static_cast<long long>(r.at_checkpoint.size()));
        } else if (op == "read" || op == "read_cell") {
            // A read changes nothing, but it proves that the replayed page agrees with the traced
            // one at this very point, not just at the end.
            EXPECT_EQ(static_cast<std::uint8_t>(page[number(line, "cell")]), number(line, "char"));
        } else {
            // A comparison leaves the page alone. This branch also catches an unknown operation,
            // which would otherwise be passed over in silence.
            EXPECT_EQ(op, "compare") << line;
        }
    }
    r.finished = page;
    return r;
}

// The two routines whose pending ranges still move cells after a break
// (radix exchange's first exchange of each, median-of-3's three-cell order).
bool moves_after_a_break(const algorithm_row& row) {
    // Compares the routines themselves rather than their names. Both lookups must succeed, as
    // their results are dereferenced unchecked.
    return row.routine == find_algorithm("radix_exchange")->routine ||
           row.routine == find_algorithm("median_of_3_quicksort")->routine;
}

// Sets the two sides against each other: replay_trace gives the pages according to the trace,
// run_on_screen the pages the routine itself leaves on the fixture's machine.
class traces : public pc_test {
  protected:
    // Goes through a real file and returns its whole text. Each call uses the same path, so the
    // text of one trace must be taken before the next is written, as it is by returning it here.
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
        // Step k is at [k - 1], the same indexing as at_checkpoint, so the two lists can be
        // compared entry by entry.
        std::vector<std::string> at_step;
        std::string finished;
    };
    screen_run run_on_screen(const algorithm_row& row, const std::string& chars,
                             long break_from = 0) {
        screen_run r;
        test_page screen(chars, page_attribute);
        // A flag left set by an earlier run would break this one too early; it is cleared again
        // after the run so that a break made here does not reach the next.
        break_flag.store(0);
        step_watch watch(machine, break_from);
        // The page is copied at the step call itself, while the routine is still under way. The
        // lambda holds references to r and screen, so it may only run while both exist.
        watch.on_step = [&](long) { r.at_step.push_back(screen.chars()); };
        row.routine(screen.ref(), screen.count(), 1);
        // Takes the hook off the fixture's machine before the locals of this run go out of scope,
        // so that a later delay cannot reach them.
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
    // A fixed seed, so a failure at some checkpoint can be repeated with the same standard
    // library.
    std::mt19937 rng(14);
    for (const page_choice& choice : pages) {
        page_image page;
        ASSERT_TRUE(load_page(choice, page));
        for (const algorithm_row& row : algorithm_table) {
            SCOPED_TRACE(std::string(row.name) + " on " + source_text(choice));
            const trace_request request{&row, choice, count};
            const replayed r = replay_trace(request, page);
            // Starts from the characters in the trace's own header, so the header is tested too:
            // both sides get the same page only through it.
            const screen_run program = run_on_screen(row, r.start);
            ASSERT_EQ(r.start.size(), std::size_t{count});
            EXPECT_EQ(r.finished, program.finished);
            // The counting run is a third witness: it must come to as many events as the trace has
            // lines after its header.
            EXPECT_EQ(r.events, count_run(row, page, count).events);
            // Must stop the test on a mismatch, because k is drawn from one list and then used as
            // an index into both.
            ASSERT_EQ(r.at_checkpoint.size(), program.at_step.size());
            // A routine with no checkpoints has none to draw, and a distribution from 1 to 0 is
            // not allowed.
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
                // Where nothing moves after a break, the unbroken trace already holds the broken
                // page: the state at checkpoint k is also the end of a run broken at k.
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
    // Every seventh checkpoint, 1, 8, 15 and so on, keeps the number of traced runs down, as each
    // k needs a trace of its own.
    for (std::size_t k = 1; k <= whole.at_checkpoint.size(); k += 7) {
        const auto at = static_cast<long long>(k);
        // The 0 is the limit and the last value the checkpoint to break at. The trace has to run
        // to its end for the page to match the screen below.
        const replayed broken =
            replay_trace({&radix, {}, 300, trace_format::json_lines, 0, at}, page);
        // An equal page says nothing about moves after the break, so only the differing ones go on
        // to be checked against the screen.
        if (broken.finished == whole.at_checkpoint[k - 1]) continue;
        ++moved_after;
        EXPECT_EQ(broken.finished, run_on_screen(radix, whole.start, static_cast<long>(k)).finished)
            << "break at " << k;
    }
    // Without this the test would pass even if each broken page equalled its checkpoint and the
    // loop never compared anything with the screen.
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
    // Text values come back from field with their JSON quotes, numbers without, hence the escaped
    // quotes in the expected strings.
    EXPECT_EQ(field(header, "routine"), "\"shuttle sort\"");
    EXPECT_EQ(field(header, "code_name"), "\"shuttle_sort\"");
    EXPECT_EQ(field(header, "source"), "\"random page 7\"");
    EXPECT_EQ(field(header, "filter"), "\"uppercase\"");
    EXPECT_EQ(field(header, "count"), "40");
    EXPECT_EQ(field(header, "limit"), "25");
    // Two quotes and two hex digits for each of the 40 cells: 82 characters.
    EXPECT_EQ(field(header, "start").size(), 2u + 2 * 40);
    long lines = 0;
    while (std::getline(in, line)) ++lines;
    // The limit counts events alone; the header has already been read and is not among the 25.
    EXPECT_EQ(lines, 25);
}

// The CSV form has the same events in the same columns order; the whole
// cells that quicksort exchanges replay there too.
TEST_F(traces, csv_lists_the_same_events) {
    page_image page;
    ASSERT_TRUE(load_page({}, page));
    const algorithm_row& row = *find_algorithm("quicksort");
    // The JSON trace of the same request serves as the reference for the start page, each
    // checkpoint, the event count and the end.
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
        // Splitting drops an empty last field: 5,exchange_cells,0,48,9,57,,, gives 8 parts.
        // Filling up to the 9 columns makes f[8] and the others valid to read.
        f.resize(9);
        ++events;
        EXPECT_EQ(std::stoll(f[0]), events);
        // Columns 2 and 4 are cell and cell_b. This is the one operation applied, which is enough
        // only for a routine that moves characters by whole-cell exchanges; any other move would
        // show as a mismatch at the next checkpoint or at the end.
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

struct wording_case {
    trace_event event;
    const char* line;
};

// The text trace says each operation in words, the glyph beside the code.
TEST(text_trace, says_each_operation_in_words) {
    // A false result is worded by what is then true: less_equal gives "greater", greater_equal
    // "less", not_equal "equal". The key is named when it differs from the code: 200 as a signed
    // byte is -56, and 28707 is attribute 112 times 256 plus 35. Codes 0 and 255 show as a blank.
    const wording_case cases[] = {
        {{"compare", trace_shape::comparison, 959, 28, 1919, 41, relation::greater, false},
         "7 compare cell 959 '∟' (28) with cell 1919 ')' (41): not greater"                                                          },
        {{"compare", trace_shape::comparison, held_aside, 65, 3, 66, relation::less, true},
         "7 compare the character held aside 'A' (65) with cell 3 'B' (66): less"                                                      },
        {{"compare", trace_shape::comparison, 2, -56, 5, 97, relation::less_equal, false},
         "7 compare cell 2 '╚' (200, key -56) with cell 5 'a' (97): greater"                                                         },
        {{"compare", trace_shape::comparison, 0, 28707, 1, 28713, relation::greater_equal, false},
         "7 compare cell 0 '#' (35, key 28707) with cell 1 ')' (41, key 28713): less"                                                  },
        {{"compare", trace_shape::comparison, 0, 1, 1, 1, relation::equal, true},
         "7 compare cell 0 '☺' (1) with cell 1 '☺' (1): equal"                                                                     },
        {{"compare", trace_shape::comparison, 0, 1, 1, 2, relation::not_equal, false},
         "7 compare cell 0 '☺' (1) with cell 1 '☻' (2): equal"                                                                     },
        {{"read", trace_shape::cell, 12, 0},                                                       "7 read cell 12 ' ' (0)"            },
        {{"read", trace_shape::cell, 13, 255},                                                     "7 read cell 13 ' ' (255)"          },
        {{"read_cell", trace_shape::cell_and_attribute, 4, 176, held_aside, 112},
         "7 read whole cell 4 '░' (176), attribute 112"                                                                              },
        {{"store", trace_shape::cell, 1919, 127},                                                  "7 store '⌂' (127) into cell 1919"},
        {{"exchange", trace_shape::pair, 3, 97, 17, 98},
         "7 exchange cells 3 and 17, now 'a' (97) and 'b' (98)"                                                                        },
        {{"exchange_cells", trace_shape::pair, 0, 48, 9, 57},
         "7 exchange whole cells 0 and 9, now '0' (48) and '9' (57)"                                                                   },
        {{"checkpoint", trace_shape::checkpoint, held_aside, 0, held_aside, 0, relation::less,
          false, 5},
         "7 checkpoint 5"                                                                                                              },
    };
    for (const wording_case& c : cases)
        EXPECT_EQ(text_line(7, c.event), std::string(c.line) + "\n");
}

TEST(text_trace, the_attribute_in_the_colour_menus_words) {
    // The low four bits are the text colour, the next three the background and the top bit
    // blinking. 0xF8 is thus text colour 8 on background 7 with the blink bit set.
    EXPECT_EQ(attribute_words(0x70), "black on white");
    EXPECT_EQ(attribute_words(0x1E), "yellow on blue");
    EXPECT_EQ(attribute_words(0x4F), "bright white on red");
    EXPECT_EQ(attribute_words(0xF8), "dark gray on white, blinking");
}

TEST_F(traces, the_text_header_fits_80_columns_and_shows_the_page) {
    // Every byte on the page, 0 and 255 (drawn blank) among them.
    std::string text;
    // 1920 cells go through the byte values seven and a half times. Value 26, the end mark of DOS
    // text files, is replaced by a letter.
    for (int i = 0; i < 1920; ++i) text.push_back(static_cast<char>(i % 256 == 26 ? 'z' : i % 256));
    // A name of 79 characters, the last not ASCII: the header says it in UTF-8.
    const std::string name = std::string(78 - folder.path("").size(), 'n') + "\u00e9";
    page_image page;
    page_choice file{1, "", text_filter::none};
    ASSERT_TRUE(utf8_to_cp437(folder.write(name, text), file.file));
    ASSERT_EQ(file.file.size(), 79u);
    ASSERT_TRUE(load_page(file, page));
    // Both rounds trace the same loaded page; only the choice differs, and with it what the header
    // says about the source.
    for (const page_choice& choice : {page_choice{}, file}) {
        std::istringstream in(trace_text(
            {find_algorithm("heapsort"), choice, page_cells, trace_format::text, 10, 3}, page));
        std::vector<std::string> header;
        // Reads up to and including the line that closes the header, so the operations stay
        // unread. The end of the input also ends the loop, should that line never come.
        for (std::string line; header.empty() || header.back().rfind("then ", 0) != 0;) {
            if (!std::getline(in, line)) break;
            header.push_back(line);
        }
        // Measured in columns, not bytes, since one glyph of the page can take several bytes in
        // UTF-8.
        for (const std::string& line : header) EXPECT_LE(text_columns(line), 80u) << line;
        EXPECT_EQ(header.at(0), "ravelbox-lab trace of heapsort (heap_sort), the first 1920 cells");
        if (!choice.file.empty()) {
            EXPECT_EQ(header.at(2), folder.path(name));
        }
        // The negated test counts as 1 for a file and 0 otherwise: a file's path has a line of its
        // own and moves those after it down by one.
        EXPECT_EQ(header.at(2 + !choice.file.empty()), "attribute 112: black on white");
        EXPECT_EQ(header.at(3 + !choice.file.empty()), "limit: 10; break at checkpoint: 3");
        EXPECT_EQ(header.back(), "then one line per operation, numbered from 1:");
        // The page takes 24 lines of 80 cells, 1920 in all, so the header has 30 lines for a
        // random page and 31 for a file.
        EXPECT_EQ(header.size(), 6u + !choice.file.empty() + 24u);
    }
}

TEST(text_trace, a_long_trace_is_known_before_it_starts) {
    // The estimate grows with the number of events: for 1000 of them, 30 bytes each as JSON Lines,
    // 15 as CSV and 14 as text.
    EXPECT_EQ(least_trace_bytes(trace_format::json_lines, 1000), 30000);
    EXPECT_EQ(least_trace_bytes(trace_format::csv, 1000), 15000);
    EXPECT_EQ(least_trace_bytes(trace_format::text, 1000), 14000);
}

}  // namespace
}  // namespace ravelbox::lab
