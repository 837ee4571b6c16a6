// A recording plays: the .cast parses (header, times that only grow, output
// events), its output replayed into a terminal ends on the very screen the
// program's own run leaves, and it lasts as long as the run's pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "lab/outputs/record.h"
#include "lab/run/counting.h"
#include "page/pseudo_random.h"
#include "pc/services/screen_lib.h"
#include "runner/perform_sort.h"
#include "support/fail_on_fault.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/temp_folder.h"
#include "support/virtual_terminal.h"
#include "terminal/cp437.h"
#include "terminal/palette.h"
#include "ui/text_screen.h"

namespace ravelbox::lab {
namespace {

using ravelbox::testing::virtual_terminal;
using ravelbox::testing::vt_cell;

struct cast_event {
    double time;
    std::string type;
    std::string data;
};

struct cast_file {
    std::string header;
    std::vector<cast_event> events;
};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A JSON string starting at text[i] (its opening quote); i ends past it.
std::string json_string_at(const std::string& text, std::size_t& i) {
    EXPECT_EQ(text[i], '"');
    std::string out;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        const char e = text[++i];
        if (e == 'u') {
            append_utf8(out, static_cast<char32_t>(std::stoi(text.substr(i + 1, 4), nullptr, 16)));
            i += 4;
        } else if (e == 'n') {
            out.push_back('\n');
        } else {
            EXPECT_TRUE(e == '"' || e == '\\' || e == '/') << "escape " << e;
            out.push_back(e);
        }
    }
    ++i;
    return out;
}

// [time, "type", "data"]
cast_event parse_event(const std::string& line) {
    cast_event e{};
    EXPECT_EQ(line.front(), '[');
    EXPECT_EQ(line.back(), ']');
    std::size_t i = 1;
    std::size_t used = 0;
    e.time = std::stod(line.substr(1), &used);
    i += used;
    EXPECT_EQ(line.substr(i, 2), ", ");
    i += 2;
    e.type = json_string_at(line, i);
    EXPECT_EQ(line.substr(i, 2), ", ");
    i += 2;
    e.data = json_string_at(line, i);
    EXPECT_EQ(i, line.size() - 1);
    return e;
}

cast_file read_cast(const std::string& path) {
    cast_file cast;
    std::ifstream in(path);
    std::getline(in, cast.header);
    for (std::string line; std::getline(in, line);) cast.events.push_back(parse_event(line));
    return cast;
}

vt_cell expected_cell(std::uint8_t character, std::uint8_t attribute) {
    char32_t glyph = cp437_code_point(character);
    if (character == 0x00 || character == 0xFF) glyph = ' ';
    return {glyph, virtual_terminal::rgb_of(vga_rgb(attribute & 0x0F)),
            virtual_terminal::rgb_of(vga_rgb(attribute >> 4 & 7)), (attribute & 0x80) != 0};
}

class recordings : public pc_test {
  protected:
    // Records, then gives the fixture's machine back its place.
    cast_file record(const record_request& request) {
        output_file out;
        const std::string path = folder.path("run.cast");
        EXPECT_TRUE(out.open(path));
        write_recording(request, out);
        EXPECT_TRUE(out.commit());
        install_machine(&machine);
        return read_cast(path);
    }

    // The program's own run with the same settings, as the main loop starts
    // it; step gives 1 from break_from on (0: never). Returns its checkpoints.
    long program_run(const record_request& request, long break_from = 0) {
        const bool from_file = !request.choice.file.empty();
        test_page scratch(std::string(page_cells, ' '));
        reset_random();
        for (long n = 1; !from_file && n < request.choice.random_page; ++n)
            fill_random(scratch.ref(), page_cells, request.choice.filter, page_attribute);
        reset_before_pass();
        machine.press('\r');
        machine.press('\r');
        step_watch watch(machine, break_from);
        perform_sort(from_file ? page_input::file : page_input::random_chars,
                     static_cast<std::int8_t>(request.row - algorithm_table), request.slow->factor,
                     request.choice.file.c_str(), request.choice.filter, screen_page(),
                     page_attribute);
        machine.on_delay = nullptr;
        return watch.calls;
    }

    void expect_plays(const cast_file& cast, double expected_seconds) {
        EXPECT_EQ(cast.header.rfind("{\"version\": 2, \"width\": 80, \"height\": 25, ", 0), 0u)
            << cast.header;
        ASSERT_FALSE(cast.events.empty());
        virtual_terminal vt(80, 25, testing::fail_on_fault);
        double last = -1;
        for (const cast_event& e : cast.events) {
            EXPECT_EQ(e.type, "o");
            EXPECT_GE(e.time - last, 0.016666) << "more than 60 frames a second at " << e.time;
            last = e.time;
            vt.feed(e.data);
        }
        EXPECT_EQ(cast.events.front().time, 0.0);
        EXPECT_NEAR(last, expected_seconds, 0.02 * expected_seconds + 1e-9);
        // The last screen is the screen the program's run ends on.
        for (int i = 0; i < screen_cells; ++i) {
            ASSERT_EQ(vt.at(i / 80, i % 80),
                      expected_cell(peek_video(2 * i), peek_video(2 * i + 1)))
                << "row " << i / 80 << " column " << i % 80;
        }
        EXPECT_FALSE(vt.cursor_visible);
    }

    temp_folder folder;
};

TEST_F(recordings, play_to_the_programs_finished_screen_at_the_pace_of_its_pauses) {
    const record_request cases[] = {
        {find_algorithm("heapsort"),          {},                              find_slow_motion("2") },
        {find_algorithm("Shell's sort #2"),   {3, "", text_filter::lowercase}, find_slow_motion("4") },
        {find_algorithm("quicker quicksort"), {},                              find_slow_motion("32")},
    };
    for (const record_request& request : cases) {
        SCOPED_TRACE(std::string(request.row->name) + " at " + request.slow->label);
        const cast_file cast = record(request);
        const long checkpoints = program_run(request);
        EXPECT_NE(machine.row_text(24).find("; ENTER to continue"), std::string::npos);
        expect_plays(cast, slowed_seconds(checkpoints, *request.slow));
    }
}

// A shape takes the random page's place at the prompt: the first frame shows
// it, the title names it, and the run ends on it sorted.
TEST_F(recordings, of_a_shape_show_it_from_the_prompt_and_name_it) {
    page_choice choice;
    choice.shape = find_shape("few-distinct");
    choice.seed = 77;
    page_image shape;
    ASSERT_TRUE(load_page(choice, page_cells, shape));
    const record_request request{find_algorithm("heapsort"), choice, find_slow_motion("32")};
    const cast_file cast = record(request);
    EXPECT_NE(cast.header.find("\"title\": \"ravelbox: heapsort, shape few-distinct, seed 77, "
                               "slow motion 32\""),
              std::string::npos)
        << cast.header;
    ASSERT_FALSE(cast.events.empty());
    virtual_terminal vt(80, 25, testing::fail_on_fault);
    vt.feed(cast.events.front().data);
    for (int i = 0; i < page_cells; ++i)
        ASSERT_EQ(vt.at(i / 80, i % 80), expected_cell(shape[2 * i], shape[2 * i + 1])) << i;
    for (const cast_event& e : cast.events) vt.feed(e.data);
    std::vector<std::uint8_t> sorted;
    for (int i = 0; i < page_cells; ++i) sorted.push_back(shape[2 * i]);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < page_cells; ++i)
        ASSERT_EQ(vt.at(i / 80, i % 80), expected_cell(sorted[i], page_attribute)) << i;
}

TEST_F(recordings, of_a_file_show_its_name_and_page) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Sorting " + std::to_string(i * 7919) + " cells. ";
    const record_request request{
        find_algorithm("simple sifting"),
        {1, folder.write("page.txt", text), text_filter::alphanumeric},
        find_slow_motion("8")
    };
    const cast_file cast = record(request);
    const long checkpoints = program_run(request);
    // A long path is cut from the front; its end stays.
    EXPECT_NE(machine.row_text(24).find("page.txt; alphanumeric text"), std::string::npos);
    expect_plays(cast, slowed_seconds(checkpoints, *request.slow));
}

// --max-seconds: Ctrl-Break at the first checkpoint whose pause ends there.
TEST_F(recordings, cut_short_end_as_a_run_broken_there) {
    record_request request{find_algorithm("bubble sort"), {}, find_slow_motion("32"), 2.5};
    const cast_file cast = record(request);
    const long k = static_cast<long>(std::ceil(2.5 / 0.016));
    program_run(request, k);
    EXPECT_NE(machine.row_text(24).find(" -- BREAK; ENTER to continue"), std::string::npos);
    expect_plays(cast, slowed_seconds(k, *request.slow));
}

// Unslowed, the run takes no time on the virtual clock: the prompt, then the
// result a frame later.
TEST_F(recordings, unslowed_show_the_prompt_and_the_result) {
    const record_request request{find_algorithm("treesort-3"), {}, find_slow_motion("1")};
    const cast_file cast = record(request);
    ASSERT_EQ(cast.events.size(), 2u);
    EXPECT_NE(cast.events[0].data.find(": ENTER to start"), std::string::npos);
    program_run(request);
    expect_plays(cast, 0.016667);
}

// A far page drawn once by the lab: the recording takes the generator up
// where the lab left it before that page, and shows the same run as when it
// draws the pages before it again itself.
TEST_F(recordings, of_a_page_drawn_once_match_the_pages_drawn_again) {
    record_request request{
        find_algorithm("heapsort"), {7, "", text_filter::numeric},
         find_slow_motion("2")
    };
    const cast_file drawn_again = record(request);
    page_image page;
    std::uint32_t state = 0;
    ASSERT_TRUE(load_page(request.choice, page, &state));
    reset_random();  // nothing left of the lab's drawing but the state
    request.state_before_page = state;
    const cast_file drawn_once = record(request);
    ASSERT_EQ(drawn_once.events.size(), drawn_again.events.size());
    for (std::size_t i = 0; i < drawn_once.events.size(); ++i)
        ASSERT_EQ(drawn_once.events[i].data, drawn_again.events[i].data) << "frame " << i;
}

}  // namespace
}  // namespace ravelbox::lab
