#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/keyboard.h"
#include "pc/devices/timer_device.h"
#include "pc/services/console.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "title/title.h"
#include "title/title_image.h"

namespace ravelbox {
namespace {

// --- The image's form ------------------------------------------------------

char image_char(int row, int column) {
    return static_cast<char>(title_image[static_cast<std::size_t>(2 * (row * 80 + column))]);
}

bool in_banner(int row, int column) {
    return row % 8 != 7 && column >= banner_left_column && column <= banner_right_column;
}

TEST(title_image_form, every_cell_is_yellow_on_blue) {
    ASSERT_EQ(title_image.size(), 2u * 1840u);
    for (int i = 0; i < title_cells; ++i) EXPECT_EQ(title_image[2 * i + 1], 0x1E) << "cell " << i;
}

TEST(title_image_form, three_identical_banners_with_blank_rows_between) {
    // Column 78 holds the credit, which differs from row to row.
    for (int r = 0; r < banner_height; ++r)
        for (int c = 0; c < 80; ++c) {
            if (c == credit_column) continue;
            EXPECT_EQ(image_char(r, c), image_char(r + 8, c)) << r << "," << c;
            EXPECT_EQ(image_char(r, c), image_char(r + 16, c)) << r << "," << c;
        }
    for (int row : {7, 15})
        for (int c = 0; c < 80; ++c) EXPECT_EQ(image_char(row, c), ' ') << row << "," << c;
}

TEST(title_image_form, strokes_are_capitals_in_alphabetical_order_in_each_banner) {
    for (int top : banner_top_rows) {
        char expected = 'A';
        int strokes = 0;
        for (int r = top; r < top + banner_height; ++r)
            for (int c = banner_left_column; c <= banner_right_column; ++c) {
                char ch = image_char(r, c);
                if (ch == ' ') continue;
                ASSERT_EQ(ch, expected) << "row " << r << " column " << c;
                expected = expected == 'Z' ? 'A' : static_cast<char>(expected + 1);
                ++strokes;
            }
        EXPECT_GT(strokes, 26) << "the alphabet starts over at least once";
    }
}

// Eight letters of seven columns with two blank columns between them, each
// touching the banner's top and bottom row: the same height for every letter.
TEST(title_image_form, eight_letters_of_full_height_across_columns_2_to_71) {
    for (int letter = 0; letter < 8; ++letter) {
        int left = banner_left_column + 9 * letter;
        bool top = false, bottom = false, left_edge = false, right_edge = false;
        for (int c = left; c < left + 7; ++c) {
            top |= image_char(0, c) != ' ';
            bottom |= image_char(6, c) != ' ';
        }
        for (int r = 0; r < banner_height; ++r) {
            left_edge |= image_char(r, left) != ' ';
            right_edge |= image_char(r, left + 6) != ' ';
            for (int c = left + 7; c < left + 9 && letter < 7; ++c) {
                EXPECT_EQ(image_char(r, c), ' ') << "gap after letter " << letter;
            }
        }
        EXPECT_TRUE(top && bottom && left_edge) << "letter " << letter;
        if (letter == 7) {
            EXPECT_TRUE(right_edge) << "the banner reaches column 71";
        }
    }
}

TEST(title_image_form, credit_runs_down_column_78_and_all_else_is_space) {
    std::string credit;
    for (int r = credit_top_row; r < title_rows; ++r) credit.push_back(image_char(r, 78));
    EXPECT_EQ(credit, credit_text);
    EXPECT_EQ(credit.size(), 20u);
    for (int r = 0; r < title_rows; ++r)
        for (int c = 0; c < 80; ++c) {
            if (in_banner(r, c) || (c == credit_column && r >= credit_top_row)) continue;
            EXPECT_EQ(image_char(r, c), ' ') << r << "," << c;
        }
}

// --- The logged sort -------------------------------------------------------

// The log from oldest to newest, start entry left out.
std::vector<std::pair<int, int>> log_oldest_first() {
    const log_entry* start = log_head;
    while (start->older != nullptr) start = start->older;
    std::vector<std::pair<int, int>> exchanges;
    for (const log_entry* e = start->newer; e != nullptr; e = e->newer)
        exchanges.emplace_back(e->lower_cell, e->upper_cell);
    return exchanges;
}

// The same log walked the way the replay walks it.
std::vector<std::pair<int, int>> log_newest_first() {
    std::vector<std::pair<int, int>> exchanges;
    for (const log_entry* e = log_head; e->older != nullptr; e = e->older)
        exchanges.emplace_back(e->lower_cell, e->upper_cell);
    return exchanges;
}

// A test page holding the title image, or any cells of the test's own.
test_page title_page() {
    test_page page(std::string(title_cells, ' '));
    for (int i = 0; i < 2 * title_cells; ++i) set_page_byte(page.ref(), i, title_image[i]);
    return page;
}

std::vector<std::int16_t> keys_of(page_ref cells, int n) {
    std::vector<std::int16_t> keys;
    for (int i = 0; i < n; ++i) keys.push_back(cell_key(cells, i));
    return keys;
}

// Applies exchanges in the given order to a copy of the original, checking
// that each one moves a strictly smaller key down: equal keys never swap.
void expect_strict_inversions(page_ref cells, const std::vector<std::pair<int, int>>& order) {
    for (auto [lower, upper] : order) {
        ASSERT_LT(lower, upper);
        ASSERT_LT(cell_key(cells, upper), cell_key(cells, lower)) << lower << "<->" << upper;
        swap_cells(cells, static_cast<std::int16_t>(lower), static_cast<std::int16_t>(upper));
    }
}

class title_log : public pc_test {
  protected:
    title_log() { EXPECT_TRUE(start_log()); }
    ~title_log() override { release_log(); }
};

struct small_case {
    const char* chars;
    std::vector<std::pair<int, int>> exchanges;  // in the order the sort makes them
};

// Worked by hand from the gaps n/2 ... 1.
const small_case small_cases[] = {
    {"ba",    {{0, 1}}                        },
    {"dcba",  {{0, 2}, {1, 3}, {0, 1}, {2, 3}}},
    {"cab",   {{0, 1}, {1, 2}}                },
    {"b a b", {{0, 2}, {0, 1}, {2, 3}, {1, 2}}},
};

TEST_F(title_log, records_exchanges_oldest_to_newest_and_replays_them_newest_first) {
    for (const small_case& c : small_cases) {
        SCOPED_TRACE(c.chars);
        release_log();
        ASSERT_TRUE(start_log());
        test_page page(c.chars, 0x1E);
        title_shell_sort(page.ref(), page.count());
        EXPECT_EQ(log_oldest_first(), c.exchanges);
        auto replayed = log_newest_first();
        std::reverse(replayed.begin(), replayed.end());
        EXPECT_EQ(replayed, c.exchanges);
        EXPECT_EQ(log_head->newer, nullptr);
    }
}

TEST_F(title_log, replay_gives_back_the_original_and_releases_the_log) {
    for (const char* chars : {"dcba", "b a b", "the quick brown fox", "zyxwvutsrqponm"}) {
        SCOPED_TRACE(chars);
        release_log();
        ASSERT_TRUE(start_log());
        test_page page(chars, 0x1E);
        title_shell_sort(page.ref(), page.count());
        std::string sorted = chars;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(page.chars(), sorted);
        replay_log(page.ref(), 0);
        EXPECT_EQ(page.chars(), chars);
        EXPECT_EQ(log_head, nullptr);
    }
}

TEST_F(title_log, the_title_image_sorts_in_code_order_by_strict_exchanges_only) {
    test_page page = title_page();
    title_shell_sort(page.ref(), static_cast<std::int16_t>(title_cells));

    auto keys = keys_of(page.ref(), title_cells);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(page.attributes(), std::string(title_cells, '\x1E'));

    auto order = log_oldest_first();
    ASSERT_FALSE(order.empty());
    // The first exchange made is one of the first gap, the last one of gap 1.
    EXPECT_EQ(order.front().second - order.front().first, 920);
    EXPECT_EQ(log_head->upper_cell - log_head->lower_cell, 1);
    EXPECT_EQ(log_newest_first().front(), order.back());
    EXPECT_EQ(log_newest_first().back(), order.front());

    test_page original = title_page();
    expect_strict_inversions(original.ref(), order);
    auto replayed_keys = keys_of(original.ref(), title_cells);
    EXPECT_EQ(replayed_keys, keys) << "the log alone sorts the image";
}

TEST_F(title_log, cells_with_equal_keys_are_never_exchanged) {
    // Runs of equal cells, which a sort that swapped on equal keys would churn.
    for (const char* chars : {"aaaa", "  a  a  ", "bbaabbaa", "zz  yy  zz"}) {
        SCOPED_TRACE(chars);
        release_log();
        ASSERT_TRUE(start_log());
        test_page page(chars, 0x1E);
        test_page copy(chars, 0x1E);
        title_shell_sort(page.ref(), page.count());
        expect_strict_inversions(copy.ref(), log_oldest_first());
    }
}

TEST_F(title_log, an_image_already_in_order_logs_nothing) {
    for (std::string chars : {std::string("   09AZaz"), std::string(" "), std::string("aaaa")}) {
        release_log();
        ASSERT_TRUE(start_log());
        log_entry* start = log_head;
        test_page page(chars, 0x1E);
        title_shell_sort(page.ref(), page.count());
        EXPECT_EQ(log_head, start) << chars;
        EXPECT_EQ(start->newer, nullptr);
    }
    // The attribute decides first, as a signed byte: 0x80 and up come first.
    release_log();
    ASSERT_TRUE(start_log());
    log_entry* start = log_head;
    test_page page("zA", 0x1E);
    page.set_attribute(0, 0x9E);
    title_shell_sort(page.ref(), page.count());
    EXPECT_EQ(log_head, start);
}

TEST(title_pause, is_one_28th_of_the_30_tick_count_in_64_bits) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0,             0        },
        {839,           0        },
        {840,           1        },
        {84000,         100      },
        {42'949'672,    51'130   }, // the last count whose product fits in 32 bits
        {1'000'000'000, 1'190'476},
        {0xFFFF'FFFF,   5'113'056},
        {5'000'000'000, 5'952'380}, // a current processor counts past 32 bits
    };
    for (auto [t, pause] : cases) EXPECT_EQ(replay_pause(t), pause) << t;
}

TEST(title_pace, counts_the_passes_a_measured_speed_makes_in_a_time) {
    struct speed_case {
        loop_speed speed;
        std::int64_t ns;
        std::uint64_t passes;
    };
    const speed_case cases[] = {
        {{1000, 250},          1000,          4000         }, // 4 passes a nanosecond
        {{3, 7},               700,           300          },
        {{1000, 250},          0,             0            },
        {{0, 0},               1'000'000,     0            }, // never measured
        {{131072, 30'000},     1'648'000'000, 7'200'221'866}, // past 32 bits, no wrap
        {{1'000'000, 545'000}, 1'648'000'000, 3'023'853'211},
    };
    for (const speed_case& c : cases)
        EXPECT_EQ(passes_in(c.speed, c.ns), c.passes) << c.speed.passes << "/" << c.speed.ns;
}

// --- Time, on the headless machine's virtual clock ---------------------------

using title_wait = pc_test;

TEST_F(title_wait, ends_on_the_nth_tick_across_the_wrap) {
    hook_vectors();
    for (std::uint32_t start : {0u, 0xFFFF'FFF0u}) {
        tick_counter.store(start);
        machine.run_timer();
        const std::int64_t t0 = machine.now_ns();
        wait_ticks(30);
        EXPECT_EQ(tick_counter.load() - start, 30u) << start;
        EXPECT_EQ(machine.now_ns() - t0, tick_time(30).count()) << "not a tick later";
    }
}

// Every tick is waited for by a halt: the polling loop runs only in short
// bursts, so the thread spends a small share of the wait on the processor.
TEST_F(title_wait, halts_until_every_tick) {
    hook_vectors();
    machine.run_timer();
    machine.ns_per_clock_read = 1000;
    EXPECT_GT(wait_ticks(40), 0u);
    EXPECT_GE(machine.halts, 40);
    EXPECT_EQ(tick_counter.load(), 40u);
    EXPECT_EQ(wait_ticks(0), 0u);
}

// The count is the polling loop's measured speed times the wait: a loop
// that takes twice as long counts half as many passes.
TEST_F(title_wait, counts_at_the_polling_loops_measured_speed) {
    hook_vectors();
    std::uint64_t counts[2] = {};
    for (int i = 0; i < 2; ++i) {
        machine.run_timer();
        machine.ns_per_clock_read = 1000 << i;
        counts[i] = wait_ticks(5);
    }
    ASSERT_GT(counts[1], 0u);
    EXPECT_NEAR(static_cast<double>(counts[0]) / static_cast<double>(counts[1]), 2.0, 0.01);
}

// A replay of a long log: every pause sleeps, each to a deadline one pause
// after the one before. With both loops at one speed a pause is 1/28 of a
// tick whatever t is: twice the count, twice the passes, each half as long.
TEST_F(title_log, replay_sleeps_its_pauses_on_a_steady_step) {
    std::string chars(400, 'a');
    for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char>('z' - i % 26);
    test_page page(chars, 0x1E);
    machine.ns_per_clock_read = 1000;
    for (std::uint64_t t : {84'000'000ULL, 168'000'000ULL}) {
        SCOPED_TRACE(t);
        release_log();  // the fixture's log, or the last pass's
        ASSERT_TRUE(start_log());
        title_shell_sort(page.ref(), page.count());
        const std::size_t exchanges = log_newest_first().size();
        ASSERT_GT(exchanges, 1000u);
        machine.sleep_deadlines.clear();
        replay_log(page.ref(), t);
        EXPECT_EQ(page.chars(), chars);
        const std::vector<std::int64_t>& due = machine.sleep_deadlines;
        ASSERT_EQ(due.size(), exchanges) << "every pause sleeps";
        const std::int64_t step = due[1] - due[0];
        EXPECT_NEAR(static_cast<double>(step), static_cast<double>(tick_time(1).count()) / 28, 1);
        for (std::size_t k = 1; k < due.size(); ++k)
            ASSERT_EQ(due[k] - due[k - 1], step) << "each deadline one pause after the last";
    }

    machine.sleep_deadlines.clear();
    ASSERT_TRUE(start_log());
    title_shell_sort(page.ref(), page.count());
    replay_log(page.ref(), 839);  // a pause of 0: no wait at all
    EXPECT_TRUE(machine.sleep_deadlines.empty());
    EXPECT_EQ(page.chars(), chars);
}

// A pause's length: its passes at the polling pass's time (30 ticks over t),
// scaled by how much faster the busy loop ran than the polling loop.
TEST(title_pace, a_pause_lasts_its_passes_at_the_busy_loops_speed) {
    struct pause_case {
        std::uint64_t pause, t;
        loop_speed polling, busy;
        double ns;
    };
    const double tick30 = static_cast<double>(tick_time(30).count());
    const pause_case cases[] = {
        {1000,                        840'000,       {100, 50}, {100, 50}, tick30 / 840        },
        {1000,                        840'000,       {100, 50}, {100, 25}, tick30 / 840 / 2    }, // busy twice as fast
        {replay_pause(3'000'000'000), 3'000'000'000, {8, 3},    {9, 3},    tick30 / 840 * 8 / 9},
        {1000,                        0,             {100, 50}, {100, 50}, 0                   }, // nothing counted
        {1000,                        840'000,       {0, 0},    {100, 50}, 0                   }, // never timed
    };
    for (const pause_case& c : cases)
        EXPECT_NEAR(static_cast<double>(pause_length(c.pause, c.t, c.polling, c.busy)), c.ns, 1.5)
            << c.pause << " " << c.t;
}

// --- The whole animation ---------------------------------------------------

std::vector<std::uint8_t> screen_bytes(int first_row, int rows) {
    std::vector<std::uint8_t> bytes;
    for (int i = 2 * 80 * first_row; i < 2 * 80 * (first_row + rows); ++i)
        bytes.push_back(peek_video(i));
    return bytes;
}

std::vector<std::uint8_t> sorted_title() {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < title_cells; ++i)
        words.push_back(
            static_cast<std::uint16_t>(title_image[2 * i] | title_image[2 * i + 1] << 8));
    std::sort(words.begin(), words.end(), [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::int16_t>(a) < static_cast<std::int16_t>(b);
    });
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

// How many exchanges the title's replay undoes.
std::size_t title_exchanges() {
    EXPECT_TRUE(start_log());
    test_page page = title_page();
    title_shell_sort(page.ref(), static_cast<std::int16_t>(title_cells));
    const std::size_t exchanges = log_newest_first().size();
    release_log();
    return exchanges;
}

using title_play = pc_test;

TEST_F(title_play, shows_the_sorted_image_then_un_sorts_it_into_the_title) {
    hook_vectors();
    const std::vector<std::uint8_t> sorted = sorted_title();
    const std::vector<std::uint8_t> blank_rows = screen_bytes(23, 2);
    bool seen_sorted = false;
    bool watched_while_sorted = false;
    int observed = 0;
    // Before each tick the timer looks at the screen; the sorted image stands
    // for 30 ticks, so it cannot be missed. A Ctrl-Break on the way changes
    // nothing.
    machine.run_timer([&] {
        if (!seen_sorted && screen_bytes(0, title_rows) == sorted) {
            seen_sorted = true;
            watched_while_sorted = doorbell.news().watched;
        }
        int tick = observed++;
        if (tick == 10) machine.ctrl_break();
        if (tick == 20) keyboard_buffer.push('\r');  // Enter, typed unseen
        if (tick == 60) keyboard_buffer.push(extended_key(scan::down));
    });
    // Both loops measure one speed, so a pause is 1/28 of a tick: the title
    // lasts 80 ticks and the replay's pauses, within a tick.
    machine.ns_per_clock_read = 1000;
    const std::uint32_t start = tick_counter.load();
    const std::int64_t t0 = machine.now_ns();
    play_title();
    const double length = static_cast<double>(machine.now_ns() - t0);
    const double tick = static_cast<double>(tick_time(1).count());
    const double replay = static_cast<double>(title_exchanges()) * tick / 28;
    EXPECT_NEAR(length, 80 * tick + replay, tick);
    EXPECT_NEAR(tick_counter.load() - start, 80 + replay / tick, 1.0);
    EXPECT_TRUE(seen_sorted);
    EXPECT_TRUE(watched_while_sorted) << "the display looks at every frame";
    EXPECT_FALSE(doorbell.news().watched) << "and sleeps again after the title";
    EXPECT_EQ(screen_bytes(0, title_rows),
              std::vector<std::uint8_t>(title_image.begin(), title_image.end()));
    EXPECT_EQ(screen_bytes(23, 2), blank_rows);
    EXPECT_EQ(log_head, nullptr);
    EXPECT_EQ(break_flag.load(), 1) << "the title leaves the flag to the main loop";
    EXPECT_TRUE(keyboard_buffer.empty()) << "keys typed during the title are forgotten";
    machine.press('k');
    EXPECT_EQ(read_key(), 'k');
}

// --- Failure exits ---------------------------------------------------------

// Distinct handlers standing for what held the two entries before start-up.
void earlier_break_handler() {}
void earlier_tick_handler() {}

class title_failure : public pc_test {
  protected:
    title_failure() {
        vector_of(interrupt::ctrl_break).store(earlier_break_handler);
        vector_of(interrupt::user_tick).store(earlier_tick_handler);
    }
};

struct failure_case {
    const char* what;
    long failing_request;  // heap requests: 1 image buffer, 2 start entry, 3... log entries
    int exit_code;
};

const failure_case failure_cases[] = {
    {"image buffer",         1,    1},
    {"start entry",          2,    2},
    {"first log entry",      3,    2},
    {"a log entry mid-sort", 1000, 2},
};

TEST_F(title_failure, ends_with_its_code_after_putting_everything_back) {
    const std::vector<std::uint8_t> blank = screen_bytes(0, 25);
    for (const failure_case& c : failure_cases) {
        SCOPED_TRACE(c.what);
        hook_vectors();
        machine.enter_text_mode();
        machine.fail_heap_from(c.failing_request);
        int code = -1;
        try {
            play_title();
        } catch (const headless_exit& e) {
            code = e.code;
        }
        machine.fail_heap_from(0);
        EXPECT_EQ(code, c.exit_code);
        EXPECT_EQ(vector_of(interrupt::ctrl_break).load(), &earlier_break_handler);
        EXPECT_EQ(vector_of(interrupt::user_tick).load(), &earlier_tick_handler);
        EXPECT_FALSE(machine.in_text_mode) << "the terminal is put back";
        EXPECT_EQ(screen_bytes(0, 25), blank) << "nothing of the title was shown";
        EXPECT_EQ(log_head, nullptr);
        EXPECT_TRUE(machine.output.empty()) << "no message";
    }
}

}  // namespace
}  // namespace ravelbox
