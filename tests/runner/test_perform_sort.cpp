#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/settings.h"
#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "pc/devices/display_doorbell.h"
#include "pc/devices/keyboard.h"
#include "pc/services/console.h"
#include "runner/perform_sort.h"
#include "sorts/algorithm_table.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/spine_fixture.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

namespace fs = std::filesystem;

std::string status_row() {
    std::string text = headless_machine::row_text(24, 0, 79);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string page_chars() {
    std::string chars;
    for (int i = 0; i < page_cells; ++i) chars.push_back(static_cast<char>(peek_video(2 * i)));
    return chars;
}

// The first random page after start, made apart from any run.
std::string first_random_page(int filter) {
    reset_random();
    test_page page(std::string(static_cast<std::size_t>(page_cells), ' '));
    fill_random(page.ref(), static_cast<std::uint16_t>(page_cells),
                static_cast<text_filter>(filter), 0x70);
    reset_random();
    return page.chars();
}

// What row 24 shows of a composed line: its last 76 characters after "..."
// once it has 80 or more.
std::string shown(const std::string& line) {
    return line.size() < 80 ? line : "..." + line.substr(line.size() - 76);
}

std::string ascending(std::string chars) {
    std::sort(chars.begin(), chars.end(), [](char a, char b) {
        return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b);
    });
    return chars;
}

class sort_run : public pc_test {
  protected:
    sort_run() {
        reset_random();
        hook_vectors();  // so that machine.tick() and ctrl_break() reach the handlers
    }
    ~sort_run() override { reset_random(); }

    // Runs perform_sort with the main loop's usual arguments; the status row
    // at the start prompt and at the final wait are kept.
    void run(std::int8_t input, std::int8_t algorithm, std::int16_t slow,
             const char* file_name = "", std::int16_t filter = 0, std::uint8_t attribute = 0x70) {
        machine.then([this] {
            at_start = status_row();
            page_at_start = page_chars();
        });
        machine.press(' ');
        machine.then([this] {
            at_end = status_row();
            page_at_end = page_chars();
        });
        machine.press(' ');
        // The menus' item numbers.
        perform_sort(page_input{input}, algorithm, slow, file_name, text_filter{filter},
                     screen_page(), attribute);
    }

    std::string at_start, at_end, page_at_start, page_at_end;
};

TEST(run_tenths, ticks_to_tenths_of_a_second) {
    struct row {
        std::uint32_t ticks;
        std::uint16_t tenths;
    };
    const row rows[] = {
        {0,           0    },
        {1,           0    },
        {2,           1    },
        {18,          9    },
        {19,          10   },
        {182,         100  },
        {119273,      65534},
        {119275,      65535}, // the largest time shown: 6553.5
        {119276,      0    }, // one tick more wraps to 0.0
        {214748,      52457}, // the last whose product stays below 2^31
        {214749,      13079}, // the product wraps negative
        {300000,      59920},
        {429496,      0    },
        {1000000,     11940},
        {0xFFFFFFFFu, 0    },
    };
    for (const row& r : rows) EXPECT_EQ(run_tenths(r.ticks), r.tenths) << r.ticks << " ticks";
}

TEST_F(sort_run, unslowed_run_of_the_random_page_shows_its_time) {
    tick_counter = 5000;  // reset before the routine runs
    run(0, 10, 0);
    EXPECT_EQ(page_at_start, first_random_page(0));
    EXPECT_EQ(at_start, "straight insertion; random chars: ENTER to start");
    EXPECT_EQ(at_end, "straight insertion; random chars; 0.0 sec; ENTER to continue");
    EXPECT_EQ(page_at_end, ascending(page_at_start));
    for (int i = 0; i < page_cells; ++i) EXPECT_EQ(peek_video(2 * i + 1), 0x70) << i;
    EXPECT_EQ(headless_machine::attribute_at(24, 0), 0x0E);
}

TEST_F(sort_run, ticks_counted_while_the_routine_runs_are_its_time) {
    // A second thread raises timer ticks while the run goes, as the timer does.
    std::atomic<bool> ticking{false}, done{false};
    std::thread timer([&] {
        while (!done) {
            if (ticking) machine.tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::uint32_t ticks_at_end = 0;
    machine.then([&] { ticking = true; });
    machine.press(' ');
    machine.then([&] {
        ticking = false;
        ticks_at_end = tick_counter.load();
        at_end = status_row();
    });
    machine.press(' ');
    perform_sort(page_input::random_chars, 12, 0, "", text_filter::none, screen_page(),
                 0x70);  // bubble sort: the slowest
    done = true;
    timer.join();

    // "<seconds>.<tenth>" between the two fixed parts.
    const std::string before = "bubble sort; random chars; ", after = " sec; ENTER to continue";
    ASSERT_TRUE(at_end.starts_with(before) && at_end.ends_with(after)) << at_end;
    const std::string figure =
        at_end.substr(before.size(), at_end.size() - before.size() - after.size());
    const auto dot = figure.find('.');
    ASSERT_TRUE(dot != std::string::npos && dot > 0 && dot + 2 == figure.size() &&
                std::all_of(figure.begin(), figure.end(),
                            [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
                std::count(figure.begin(), figure.end(), '.') == 1)
        << at_end;
    const long shown = std::stol(figure.substr(0, dot)) * 10 + (figure[dot + 1] - '0');
    // The counter was read right after the routine: at most what it held at the
    // final wait (and far below the wrap), and the time shown is what its ticks give.
    ASSERT_LT(ticks_at_end, 100000u);
    EXPECT_LE(shown, run_tenths(ticks_at_end));
    bool found = false;
    for (std::uint32_t ticks = 0; ticks <= ticks_at_end && !found; ++ticks)
        found = run_tenths(ticks) == shown;
    EXPECT_TRUE(found) << shown << " tenths, " << ticks_at_end << " ticks at the end";
}

constexpr std::int16_t slow_factors_used[] = {1, 2, 4, 8, 16};

TEST_F(sort_run, a_slowed_run_shows_no_time) {
    for (std::int16_t slow : slow_factors_used) {
        reset_random();
        tick_counter = 777;
        long steps = 0;
        machine.on_delay = [&](int units) {
            EXPECT_EQ(units, slow);
            EXPECT_EQ(status_row(), "");  // row 24 stays blank while the routine runs
            EXPECT_TRUE(doorbell.news().watched) << "the display looks at every frame";
            if (++steps == 10) machine.tick(3);
        };
        run(0, 10, slow, "", 4);
        const std::string expected = "straight insertion; random chars; numeric text; slowed by " +
                                     std::to_string(2 * slow) + "; ENTER to continue";
        EXPECT_EQ(at_end, expected);
        EXPECT_FALSE(doorbell.news().watched) << "the run has ended";
        EXPECT_EQ(page_at_end, ascending(first_random_page(4)));
        EXPECT_EQ(tick_counter.load(), 780u) << "a slowed run leaves the counter counting";
        EXPECT_GT(steps, 0);
    }
}

TEST_F(sort_run, a_break_before_the_run_shows_break_under_every_routine) {
    for (std::int8_t algorithm = 0; algorithm < algorithm_count; ++algorithm) {
        for (std::int16_t slow : {std::int16_t{0}, std::int16_t{2}}) {
            reset_random();
            break_flag = 1;  // Ctrl-Break at the main menu
            run(0, algorithm, slow);
            std::string expected = std::string(algorithm_names[algorithm]) + "; random chars" +
                                   (slow ? "; slowed by 4" : "") + " -- BREAK; ENTER to continue";
            EXPECT_EQ(at_end, expected);
            EXPECT_EQ(ascending(page_at_end), ascending(page_at_start))
                << algorithm_names[algorithm];
        }
    }
}

TEST_F(sort_run, a_break_at_the_start_prompt_counts_too) {
    machine.then([this] { machine.ctrl_break(); });
    machine.press(' ');
    machine.then([this] { at_end = status_row(); });
    machine.press(' ');
    perform_sort(page_input::random_chars, 1, 0, "", text_filter::none, screen_page(), 0x70);
    EXPECT_EQ(at_end, "quicksort; random chars -- BREAK; ENTER to continue");
}

TEST_F(sort_run, a_break_part_way_leaves_the_page_partly_sorted) {
    step_watch watch(machine, 200);
    run(0, 10, 1);
    EXPECT_EQ(at_end, "straight insertion; random chars; slowed by 2 -- BREAK; ENTER to continue");
    EXPECT_EQ(watch.calls, 200);
    EXPECT_NE(page_at_end, page_at_start);
    EXPECT_NE(page_at_end, ascending(page_at_start));
    EXPECT_EQ(ascending(page_at_end), ascending(page_at_start));
}

TEST_F(sort_run, keyboard_input_gives_a_blank_page_and_a_time) {
    run(2, 0, 0, "", 3, 0x1F);
    EXPECT_EQ(at_start, "radix exchange; keyboard input; lowercase text: ENTER to start");
    EXPECT_EQ(at_end, "radix exchange; keyboard input; lowercase text; 0.0 sec; ENTER to continue");
    EXPECT_EQ(page_at_end, std::string(static_cast<std::size_t>(page_cells), ' '));
    for (int i = 0; i < page_cells; ++i)
        EXPECT_EQ(peek_video(2 * i + 1), 0x07) << "the cleared screen's blanks, cell " << i;
}

// Each prompt takes one key press, both halves of an extended key, so the
// result line waits for a key of its own.
TEST_F(sort_run, an_extended_key_at_either_prompt_is_one_key_press) {
    for (std::uint8_t scan_code : {scan::down, scan::f1, scan::home}) {
        SCOPED_TRACE(int(scan_code));
        at_end.clear();
        machine.then([this] { at_start = status_row(); });
        machine.press(extended_key(scan_code));
        machine.then([this] { at_end = status_row(); });  // reached only if the wait waits
        machine.press(extended_key(scan_code));
        perform_sort(page_input::random_chars, 13, 0, "", text_filter::none, screen_page(), 0x70);
        EXPECT_EQ(at_start, "your sort; random chars: ENTER to start");
        EXPECT_EQ(at_end, "your sort; random chars; 0.0 sec; ENTER to continue");
        machine.press('k');
        EXPECT_EQ(read_key(), 'k');  // nothing left over
    }
}

// As on the PC, what is typed while a run goes on waits in the type-ahead
// buffer: here it answers the final wait.
TEST_F(sort_run, keys_typed_during_a_run_stay_typed) {
    machine.on_delay = [](int) {
        if (keyboard_buffer.empty()) keyboard_buffer.push('t');
    };
    machine.then([this] { at_start = status_row(); });
    machine.press(' ');
    perform_sort(page_input::random_chars, 5, 1, "", text_filter::none, screen_page(), 0x70);
    machine.on_delay = nullptr;
    EXPECT_EQ(at_start, "heapsort; random chars; slowed by 2: ENTER to start");
    EXPECT_EQ(status_row(), "heapsort; random chars; slowed by 2; ENTER to continue");
    EXPECT_TRUE(keyboard_buffer.empty()) << "the key typed during the run was taken";
}

// Files for the runs that read one.
class file_run : public sort_run {
  protected:
    temp_folder folder_;
};

TEST_F(file_run, a_run_from_a_file_sorts_what_it_read) {
    const std::string name = (folder_.path() / "text").string();
    std::ofstream(name, std::ios::binary) << "Hello, World!\r\nThe end.\x1A"
                                             "ignored";
    run(1, 5, 0, name.c_str(), 2, 0x1E);
    const std::string read = "HelloWorldTheend";
    const std::string blanks(static_cast<std::size_t>(page_cells) - read.size(), ' ');
    EXPECT_EQ(page_at_start, read + blanks);
    EXPECT_EQ(at_start,
              shown("heapsort; input file " + name + "; alphabetic text: ENTER to start"));
    EXPECT_EQ(page_at_end, ascending(read + blanks));
    for (int i = 0; i < page_cells; ++i) EXPECT_EQ(peek_video(2 * i + 1), 0x1E) << i;
    EXPECT_EQ(at_end, shown("heapsort; input file " + name +
                            "; alphabetic text; 0.0 sec; ENTER to continue"));
}

TEST_F(file_run, a_file_that_has_gone_gives_a_blank_page) {
    const std::string name = (folder_.path() / "gone").string();
    for (int i = 0; i < screen_cells; ++i) poke_video(2 * i, 'x');  // the menus' leftovers
    run(1, 7, 0, name.c_str(), 0, 0x4E);
    EXPECT_EQ(page_at_start, std::string(static_cast<std::size_t>(page_cells), ' '));
    for (int i = 0; i < page_cells; ++i) EXPECT_EQ(peek_video(2 * i + 1), 0x4E) << i;
}

TEST_F(file_run, the_reading_line_of_a_long_name_is_cut_to_its_end) {
    // A name of 79 characters; the file is long and holds nothing the filter
    // admits, so the line stays up for a while. A watcher keeps the first
    // row it sees whole in the line's colour.
    fs::path long_dir = folder_.path();
    while (long_dir.string().size() < 60) long_dir /= "deeper_and_deeper";
    fs::create_directories(long_dir);
    std::string name = (long_dir / "f").string();
    name += std::string(79 - name.size(), 'x');
    ASSERT_EQ(name.size(), 79u);
    {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 64l << 20), 0);  // sparse NULs
        ::close(fd);
    }

    std::atomic<bool> done{false};
    std::string seen;
    std::thread watcher([&] {
        while (!done) {
            bool whole = true;
            for (int c = 0; c < 79 && whole; ++c)
                whole = headless_machine::attribute_at(24, c) == 0x0B;
            if (whole) {
                std::string row = headless_machine::row_text(24, 0, 79);
                bool still_whole = true;  // not yet overwritten while copying
                for (int c = 0; c < 79 && still_whole; ++c)
                    still_whole = headless_machine::attribute_at(24, c) == 0x0B;
                if (still_whole) {
                    seen = row;
                    return;
                }
            }
        }
    });
    run(1, 13, 0, name.c_str(), 1);
    done = true;
    watcher.join();

    const std::string line = "Reading from " + name + " into video RAM.";
    EXPECT_EQ(seen, "..." + line.substr(line.size() - 76));
    EXPECT_EQ(seen.substr(seen.size() - 16), " into video RAM.");
}

}  // namespace
}  // namespace ravelbox

namespace ravelbox {
namespace {

using sort_run_from_menu = spine_test;

TEST_F(sort_run_from_menu, perform_sort_runs_with_the_current_settings) {
    reset_random();
    std::string at_end, page_at_end;
    current_settings.page_attribute = 0x2F;
    // Main menu item 2 is "perform sort".
    machine.press(down());
    machine.press(down());
    machine.press(enter);
    machine.press(' ');
    machine.then([&] {
        at_end = status_row();
        page_at_end = page_chars();
    });
    machine.press(' ');
    // Back at the main menu, still on item 2: up to EXIT.
    machine.press(up());
    machine.press(up());
    machine.press(enter);
    char name[] = "ravelbox";
    char arg[] = "x";
    char* argv[] = {name, arg, nullptr};
    int code = -1;
    try {
        run_program(2, argv);
    } catch (const headless_exit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(at_end, "radix exchange; random chars; 0.0 sec; ENTER to continue");
    EXPECT_EQ(page_at_end, ascending(first_random_page(0)));
    reset_random();
}

}  // namespace
}  // namespace ravelbox
