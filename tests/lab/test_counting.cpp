// The counted run: figures that can be known by hand, and checkpoints that
// are the step calls the program itself makes on the same page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "support/first_page.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"
#include "support/temp_folder.h"

namespace ravelbox::lab {
namespace {

const algorithm_row& routine(const char* name) {
    return *find_algorithm(name);
}

page_image image_of(const std::string& chars) {
    page_image page;
    for (char c : chars) {
        page.push_back(static_cast<std::uint8_t>(c));
        page.push_back(page_attribute);
    }
    return page;
}

std::string chars_of(const page_image& page) {
    std::string chars;
    for (std::size_t i = 0; i < page.size(); i += 2) chars.push_back(static_cast<char>(page[i]));
    return chars;
}

// Ascending by character key (signed bytes).
std::string sorted(std::string chars) {
    std::stable_sort(chars.begin(), chars.end(), [](char a, char b) {
        return static_cast<std::int8_t>(a) < static_cast<std::int8_t>(b);
    });
    return chars;
}

// For each cell, the greater keys before it; bubble sort moves a cell one
// place left per pass, so the passes that exchange are the most of these.
long most_greater_before(const std::string& chars) {
    long most = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        long greater = 0;
        for (std::size_t j = 0; j < i; ++j)
            if (static_cast<std::int8_t>(chars[j]) > static_cast<std::int8_t>(chars[i])) ++greater;
        most = std::max(most, greater);
    }
    return most;
}

long inversions(const std::string& chars) {
    long count = 0;
    for (std::size_t i = 0; i < chars.size(); ++i)
        for (std::size_t j = i + 1; j < chars.size(); ++j)
            if (static_cast<std::int8_t>(chars[j]) < static_cast<std::int8_t>(chars[i])) ++count;
    return count;
}

TEST(lab_page, is_the_programs_nth_random_page) {
    page_image first = first_page();
    // The first page's first characters, as the program's first run fills it.
    EXPECT_EQ(chars_of(first).substr(0, 5), std::string("\x29\x23\x3E\x04\x61"));
    // Page 3 under a filter: the third page the program draws with it.
    reset_random();
    test_page screen(std::string(page_cells, ' '));
    for (int n = 0; n < 3; ++n)
        fill_random(screen.ref(), page_cells, text_filter::numeric, page_attribute);
    page_image third;
    ASSERT_TRUE(load_page({3, "", text_filter::numeric}, third));
    EXPECT_EQ(chars_of(third), screen.chars());
    EXPECT_EQ(third[1], page_attribute);
}

TEST(lab_page, reads_a_file_as_a_run_does_and_refuses_one_that_cannot_be_opened) {
    temp_folder folder;
    const std::string file = folder.write("text", "ab 12\r\ncd\x1aXY");
    page_image page;
    ASSERT_TRUE(load_page({1, file, text_filter::alphabetic}, page));
    EXPECT_EQ(chars_of(page).substr(0, 5), "abcd ");  // the rest stays blank
    EXPECT_EQ(page[2 * 1919 + 1], page_attribute);
    EXPECT_FALSE(load_page({1, folder.path("missing"), text_filter::none}, page));
    EXPECT_FALSE(load_page({1, folder.path().string(), text_filter::none}, page));
}

TEST(counted_run, bubble_sort_compares_n_minus_1_times_a_pass) {
    for (const std::string& chars :
         {std::string("DCBAEFG"), random_chars(300, 3), chars_of(first_page())}) {
        const auto n = static_cast<long long>(chars.size());
        const run_counts c = count_run(routine("bubble_sort"), image_of(chars), int(n));
        const long passes = most_greater_before(chars) + 1;  // the last one exchanges nothing
        EXPECT_EQ(c.comparisons, passes * (n - 1)) << "n " << n;
        EXPECT_EQ(c.exchanges, inversions(chars));
        EXPECT_EQ(c.checkpoints, c.exchanges);  // one after each exchange
        // Each comparison reads cell k + 1 alone (cell k holds the character
        // compared or stored last), each pass reads cell 0 first, and an
        // exchange counts its two reads.
        EXPECT_EQ(c.reads, c.comparisons + passes + 2 * c.exchanges);
        EXPECT_EQ(c.stores, 2 * c.exchanges);
        EXPECT_TRUE(c.in_order);
    }
}

TEST(counted_run, your_sort_does_nothing_at_all) {
    const run_counts c = count_run(routine("your sort"), first_page(), page_cells);
    EXPECT_EQ(c.comparisons + c.reads + c.stores + c.exchanges + c.checkpoints + c.events, 0);
    EXPECT_EQ(c.stack, -1);
}

TEST(counted_run, a_page_in_order_costs_the_insertion_sorts_n_minus_1_comparisons) {
    const std::string chars = sorted(random_chars(500, 8));
    for (const char* name : {"shuttle_sort", "simple_sifting"}) {
        const run_counts c = count_run(routine(name), image_of(chars), 500);
        EXPECT_EQ(c.comparisons, 499) << name;
        EXPECT_EQ(c.exchanges, 0) << name;
    }
    EXPECT_EQ(count_run(routine("shuttle_sort"), image_of(chars), 500).checkpoints, 0);
    EXPECT_EQ(count_run(routine("simple_sifting"), image_of(chars), 500).checkpoints, 499);
    // Shell's sort #1 compares and stores every cell from h on once a gap.
    const run_counts shell = count_run(routine("shell_sort_1"), image_of(chars), 500);
    EXPECT_EQ(shell.stores, 4 * 500 - 15);
    EXPECT_EQ(shell.comparisons, 4 * 500 - 15);
    EXPECT_EQ(shell.checkpoints, 0);
    // Shell's sort #2 compares cell i with cell i + h once, for each gap h.
    long long compared = 0;
    for (int h = 500 / 2; h != 0; h /= 2) compared += 500 - h;
    EXPECT_EQ(count_run(routine("shell_sort_2"), image_of(chars), 500).comparisons, compared);
}

TEST(counted_run, straight_insertion_compares_every_cell_of_every_pass) {
    // Pass m scans cells m down to 0: (n - 1)(n + 2) / 2 comparisons, one
    // checkpoint and one exchange a pass, whatever the page.
    for (const std::string& chars : {random_chars(300, 5), sorted(random_chars(300, 6))}) {
        const run_counts c = count_run(routine("straight_insertion"), image_of(chars), 300);
        EXPECT_EQ(c.comparisons, 299 * 302 / 2);
        EXPECT_EQ(c.checkpoints, 299);
        EXPECT_EQ(c.exchanges, 299);
    }
}

TEST(counted_run, stacks_hold_what_the_routines_promise) {
    const page_image page = first_page();
    // The larger part is the one stored: never more than 7 entries.
    const int quicker = count_run(routine("quicker_quicksort"), page, page_cells).stack;
    EXPECT_GE(quicker, 1);
    EXPECT_LE(quicker, 7);
    // One level per bit from 6 down, and the call that finds no bit left.
    EXPECT_EQ(count_run(routine("radix_exchange"), page, page_cells).stack, 8);
    // On a page of ascending cells quicksort nests one call per cell.
    std::string ascending;
    for (int c = 0; c < 200; ++c) ascending.push_back(static_cast<char>(c));
    EXPECT_EQ(count_run(routine("quicksort"), image_of(ascending), 200).stack, 200);
    EXPECT_EQ(count_run(routine("bubble_sort"), page, page_cells).stack, -1);
    // Pages whose one stored part is the upper part, and the lower part, of
    // their first partition (found with a model of the routine).
    EXPECT_EQ(count_run(routine("quicker_quicksort"), image_of("OLSXRXOPVHKWFTIYPJJZWQRQQUTSN"), 29)
                  .stack,
              1);
    EXPECT_EQ(
        count_run(routine("quicker_quicksort"), image_of("RSFCZRZIBVCCAOAYYIHIDZTFLJC"), 27).stack,
        1);
    // A stack that never needed an entry still says it is there.
    EXPECT_EQ(count_run(routine("quicker_quicksort"), image_of("BA"), 2).stack, 0);
    // Singleton's algorithm stores a part at every partition.
    EXPECT_EQ(count_run(routine("Singleton's algorithm"), image_of("BA"), 2).stack, 1);
}

TEST(counted_run, in_order_follows_the_routines_own_key) {
    // 0x80 and up come first by the character key, last by the cell key.
    const page_image high_low = image_of("\x41\xB0");
    EXPECT_TRUE(in_order(sort_key::cell, high_low.data(), 2));
    EXPECT_FALSE(in_order(sort_key::character, high_low.data(), 2));
    // Radix exchange never tests bit 7.
    const page_image bit7 = image_of("\x81\x02");
    EXPECT_TRUE(in_order(sort_key::bits_6_to_0, bit7.data(), 2));
    EXPECT_FALSE(in_order(sort_key::cell, bit7.data(), 2));
    // A run broken early has not finished.
    const run_counts broken = count_run(routine("heapsort"), first_page(), page_cells, 100);
    EXPECT_EQ(broken.checkpoints, 100);
    EXPECT_FALSE(broken.in_order);
    for (const algorithm_row& row : algorithm_table)
        EXPECT_TRUE(count_run(row, first_page(), page_cells).in_order) << row.name;
}

TEST(counted_run, slow_motion_lasts_checkpoints_times_the_pause) {
    EXPECT_DOUBLE_EQ(slowed_seconds(917452, *find_slow_motion("32")), 917452 * 0.016);
    EXPECT_DOUBLE_EQ(slowed_seconds(1000, *find_slow_motion("2")), 1.0);
    EXPECT_DOUBLE_EQ(slowed_seconds(1000, *find_slow_motion("1")), 0.0);
}

// The checkpoints the lab counts are the step calls the program's own run
// makes on the same page: its routine on the screen, with a slow factor so
// that every step reaches the headless machine's delay.
class checkpoints_are_step_calls : public pc_test {
  protected:
    void expect_same_on(const page_image& page) {
        for (const algorithm_row& row : algorithm_table) {
            test_page screen(chars_of(page), page_attribute);
            step_watch watch(machine);
            row.routine(screen.ref(), screen.count(), 1);
            machine.on_delay = nullptr;
            const run_counts counted = count_run(row, page, page_cells);
            EXPECT_EQ(counted.checkpoints, watch.calls) << row.name;
        }
    }
};

TEST_F(checkpoints_are_step_calls, on_the_first_random_page) {
    expect_same_on(first_page());
}

TEST_F(checkpoints_are_step_calls, on_a_filtered_file_page) {
    temp_folder folder;
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "The quick brown fox, " + std::to_string(i * 37) + "!\r\n";
    page_image page;
    ASSERT_TRUE(load_page({1, folder.write("fox.txt", text), text_filter::alphanumeric}, page));
    expect_same_on(page);
}

TEST(plain_time, is_a_positive_median_within_its_range) {
    const plain_times t = plain_time_us(routine("bubble sort"), first_page(), 200);
    EXPECT_GT(t.fastest_us, 0.0);
    EXPECT_LE(t.fastest_us, t.median_us);
    EXPECT_LE(t.median_us, t.slowest_us);
    EXPECT_GE(t.runs, 7);
}

}  // namespace
}  // namespace ravelbox::lab
