// The algorithm table, and every routine of it checked against what its row
// says: the key it orders by, how it moves the page, whether a break can
// leave a character held aside, what it does after the break, its plain twin
// and the lab's counts of it. A new row is checked here without a line of
// this file changing; its exact moves are pinned in test_routine_traces.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "lab/command_line.h"
#include "lab/run/counting.h"
#include "sorts/algorithm_table.h"
#include "sorts/page_view.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

// The contract refuses a view that lacks a member, or whose key of a held
// character is not the key of a cell's character.
struct view_without_note_pending : plain_view {
    void note_pending() const {}
};
struct view_with_an_int_key : plain_view {
    int key_of(std::uint8_t c) const { return c; }
};
static_assert(!page_view<view_without_note_pending>);
static_assert(!page_view<view_with_an_int_key>);

// The key of a cell as the row names it; 0 for every cell of a routine that
// orders nothing.
int key_of(sort_key key, char chr, char attribute) {
    const auto c = static_cast<std::uint8_t>(chr);
    const auto a = static_cast<std::uint8_t>(attribute);
    switch (key) {
        case sort_key::bits_6_to_0:
            return c & 0x7F;
        case sort_key::cell:
            return static_cast<std::int16_t>(c | a << 8);
        case sort_key::character:
            return static_cast<std::int8_t>(c);
        case sort_key::unsigned_character:
            return c;
        case sort_key::none:
            break;
    }
    return 0;
}

// Every cell its own attribute (as far as a byte allows), so a moved
// attribute shows.
test_page tagged_page(const std::string& chars) {
    test_page page(chars);
    for (int i = 0; i < page.count(); ++i)
        page.set_attribute(i, static_cast<std::uint8_t>(i * 7 + 3));
    return page;
}

struct page_state {
    std::string chars;
    std::string attributes;
    bool operator==(const page_state&) const = default;
};

page_state state_of(const test_page& page) {
    return {page.chars(), page.attributes()};
}

std::multiset<std::pair<char, char>> cells_of(const page_state& page) {
    std::multiset<std::pair<char, char>> cells;
    for (std::size_t i = 0; i < page.chars.size(); ++i)
        cells.insert({page.chars[i], page.attributes[i]});
    return cells;
}

std::map<char, int> census(const std::string& chars) {
    std::map<char, int> counts;
    for (char c : chars) ++counts[c];
    return counts;
}

// True when `after` holds the cells of `before` in some order: whole cells for
// a routine that orders by the whole cell (its attributes travel with the
// characters), the characters alone for every other (each attribute stays).
::testing::AssertionResult rearranges(sort_key key, const page_state& before,
                                      const page_state& after) {
    if (key == sort_key::cell) {
        if (cells_of(after) == cells_of(before)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the cells are not those of the page before";
    }
    if (after.attributes != before.attributes)
        return ::testing::AssertionFailure() << "an attribute moved";
    if (census(after.chars) != census(before.chars))
        return ::testing::AssertionFailure() << "the characters are not those of the page before";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult in_order(sort_key key, const page_state& page) {
    for (std::size_t i = 1; i < page.chars.size(); ++i)
        if (key_of(key, page.chars[i], page.attributes[i]) <
            key_of(key, page.chars[i - 1], page.attributes[i - 1]))
            return ::testing::AssertionFailure() << "cell " << i << " is out of order";
    return ::testing::AssertionSuccess();
}

struct run_result {
    long checkpoints = 0;
    std::vector<page_state> seen;  // the page at each checkpoint, when recorded
};

run_result run(headless_machine& machine, const algorithm_row& row, test_page& page,
               long break_from = 0, bool record = false) {
    run_result result;
    std::function<void(long)> on_step;
    if (record) on_step = [&](long) { result.seen.push_back(state_of(page)); };
    result.checkpoints = watched_run(machine, row.routine, page, break_from, on_step);
    return result;
}

// A row of the table as a test's parameter, shown by its name in the code.
struct table_row {
    const algorithm_row* row;
};

void PrintTo(const table_row& param, std::ostream* os) {
    *os << param.row->code_name;
}

std::vector<table_row> every_table_row() {
    std::vector<table_row> rows;
    for (const algorithm_row& row : algorithm_table) rows.push_back({&row});
    return rows;
}

class every_row : public pc_test, public ::testing::WithParamInterface<table_row> {
  protected:
    const algorithm_row& row() const { return *GetParam().row; }
};

INSTANTIATE_TEST_SUITE_P(sorts, every_row, ::testing::ValuesIn(every_table_row()),
                         [](const auto& test_info) {
                             return std::string(test_info.param.row->code_name);
                         });

TEST_P(every_row, ends_in_order_of_its_key_having_only_rearranged_the_page) {
    for (int n : {0, 1, 2, 3, 10, 97, 1919, 1920}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("count " + std::to_string(n) + ", seed " + std::to_string(seed));
            test_page page = tagged_page(random_chars(n, seed * 1000u + static_cast<unsigned>(n)));
            const page_state before = state_of(page);
            const long checkpoints = run(machine, row(), page).checkpoints;
            if (row().key == sort_key::none) {
                EXPECT_EQ(state_of(page), before);
                EXPECT_EQ(checkpoints, 0);
                continue;
            }
            EXPECT_TRUE(in_order(row().key, state_of(page)));
            EXPECT_TRUE(rearranges(row().key, before, state_of(page)));
        }
    }
}

// Small ranges and pairs in every arrangement: no routine leaves one out of
// order.
TEST_P(every_row, every_small_page_over_three_letters_ends_in_order) {
    if (row().key == sort_key::none) return;
    for (int count = 0; count <= 7; ++count) {
        int pages = 1;
        for (int i = 0; i < count; ++i) pages *= 3;
        for (int p = 0; p < pages; ++p) {
            std::string chars;
            for (int i = 0, rest = p; i < count; ++i, rest /= 3)
                chars.push_back(static_cast<char>('A' + rest % 3));
            test_page page(chars);
            run(machine, row(), page);
            std::string sorted = chars;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(page.chars(), sorted) << "from " << chars;
        }
    }
}

// Characters from 0x80 up are negative as a character key and, under one
// attribute, positive as a cell key; bit 7 is no part of bits 6 to 0, so c
// and c + 128 share a place there.
TEST_P(every_row, ranks_the_extremes_of_its_key) {
    const std::string chars("\x7F\x00\xFF\x80\x01\xFE", 6);
    test_page page(chars, 0x70);
    run(machine, row(), page);
    switch (row().key) {
        case sort_key::character:
            EXPECT_EQ(page.chars(), std::string("\x80\xFE\xFF\x00\x01\x7F", 6));
            break;
        case sort_key::cell:
            EXPECT_EQ(page.chars(), std::string("\x00\x01\x7F\x80\xFE\xFF", 6));
            break;
        case sort_key::bits_6_to_0: {
            std::vector<int> low_bits;
            for (char c : page.chars()) low_bits.push_back(static_cast<std::uint8_t>(c) & 0x7F);
            EXPECT_EQ(low_bits, (std::vector<int>{0, 0, 1, 126, 127, 127}));
            EXPECT_EQ(census(page.chars()), census(chars));
            break;
        }
        case sort_key::unsigned_character:  // a routine file's key, no row's
            ADD_FAILURE();
            break;
        case sort_key::none:
            EXPECT_EQ(page.chars(), chars);
            break;
    }
}

TEST_P(every_row, a_page_of_one_repeated_cell_stays_as_it_is_at_every_checkpoint) {
    for (char c : {'q', '\x00', '\xFF', '\x7F'}) {
        for (int n : {1, 2, 3, 10, 1920}) {
            SCOPED_TRACE("character " + std::to_string(static_cast<std::uint8_t>(c)) + ", count " +
                         std::to_string(n));
            test_page page(std::string(static_cast<std::size_t>(n), c), 0x1E);
            const page_state before = state_of(page);
            const run_result result = run(machine, row(), page, 0, n <= 10);
            EXPECT_EQ(state_of(page), before);
            for (const page_state& seen : result.seen) EXPECT_EQ(seen, before);
        }
    }
}

// A break from checkpoint k on: the page as it stood at checkpoint k of an
// unbroken run, or (for a routine whose pending ranges go on) a page of the
// same cells; the checkpoints the row says; and the page's characters all
// there, unless the row says one can be held aside. Each column is true both
// ways: a row that says a thing shows it at one of these breaks at least.
TEST_P(every_row, a_break_at_checkpoint_k_leaves_what_the_row_says) {
    bool moved_after_a_break = false;
    bool stepped_after_a_break = false;
    bool held_a_character = false;
    for (int n : {120, 1920}) {
        for (unsigned seed : {55u, 56u}) {
            const std::string chars = random_chars(n, seed + static_cast<unsigned>(n));
            test_page unbroken = tagged_page(chars);
            const page_state before = state_of(unbroken);
            const long total = run(machine, row(), unbroken).checkpoints;
            if (row().key == sort_key::none) {
                EXPECT_EQ(total, 0);
                continue;
            }
            ASSERT_GT(total, 3);
            const long breaks[] = {1, 2, 3, total / 3, total / 2, total - 1, total};
            // The page at each of those checkpoints of an unbroken run.
            std::map<long, page_state> at;
            test_page watched = tagged_page(chars);
            watched_run(machine, row().routine, watched, 0, [&](long call) {
                if (std::find(std::begin(breaks), std::end(breaks), call) != std::end(breaks))
                    at[call] = state_of(watched);
            });
            for (long k : breaks) {
                SCOPED_TRACE("count " + std::to_string(n) + ", break from " + std::to_string(k) +
                             " of " + std::to_string(total));
                test_page broken = tagged_page(chars);
                const long checkpoints = run(machine, row(), broken, k).checkpoints;
                const page_state at_k = at[k];
                const page_state after = state_of(broken);
                moved_after_a_break = moved_after_a_break || after != at_k;
                stepped_after_a_break = stepped_after_a_break || checkpoints != k;
                switch (row().on_break) {
                    case after_break::stops:
                        EXPECT_EQ(checkpoints, k);
                        EXPECT_EQ(after, at_k);
                        break;
                    case after_break::unwinds:
                        EXPECT_GE(checkpoints, k);
                        EXPECT_EQ(after, at_k);
                        break;
                    case after_break::unwinds_moving:
                        EXPECT_GE(checkpoints, k);
                        break;
                }
                if (rearranges(row().key, before, after)) continue;
                held_a_character = true;
                // One character held aside, and the one moved last standing in
                // two cells.
                ASSERT_TRUE(row().holds_a_character) << "characters lost";
                EXPECT_EQ(after.attributes, before.attributes);
                std::map<char, int> have = census(after.chars);
                int missing = 0, doubled = 0;
                for (auto [c, number] : census(before.chars)) {
                    if (have[c] == number - 1)
                        ++missing;
                    else if (have[c] == number + 1)
                        ++doubled;
                    else
                        EXPECT_EQ(have[c], number);
                }
                EXPECT_EQ(missing, 1);
                EXPECT_EQ(doubled, 1);
            }
        }
    }
    if (row().key == sort_key::none) return;
    EXPECT_EQ(moved_after_a_break, row().on_break == after_break::unwinds_moving);
    EXPECT_EQ(stepped_after_a_break, row().on_break != after_break::stops);
    EXPECT_EQ(held_a_character, row().holds_a_character);
}

// A row's routine on the screen and its plain twin are one template on two
// views: both leave the same page.
TEST_P(every_row, its_plain_twin_leaves_the_same_page) {
    for (int n : {0, 1, 2, 3, 11, 1920}) {
        for (unsigned seed : {7u, 8u}) {
            SCOPED_TRACE("count " + std::to_string(n) + ", seed " + std::to_string(seed));
            const std::string chars = random_chars(n, seed);
            test_page page = tagged_page(chars);
            std::vector<std::uint8_t> plain(2 * chars.size());
            for (std::size_t i = 0; i < chars.size(); ++i) {
                plain[2 * i] = static_cast<std::uint8_t>(chars[i]);
                plain[2 * i + 1] = static_cast<std::uint8_t>(i * 7 + 3);
            }
            row().routine(page.ref(), page.count(), 0);
            row().plain(plain.data(), page.count());
            page_state twin;
            for (std::size_t i = 0; i < plain.size(); i += 2) {
                twin.chars.push_back(static_cast<char>(plain[i]));
                twin.attributes.push_back(static_cast<char>(plain[i + 1]));
            }
            EXPECT_EQ(twin, state_of(page));
        }
    }
}

// An unslowed run takes a view of its own, whose checkpoint is only the load
// of the break flag: a break already up stops it at its first checkpoint,
// leaving the very page a slowed run leaves, short of the sorted one.
TEST_P(every_row, an_unslowed_run_stops_at_its_first_checkpoint_as_a_slowed_one) {
    const std::string chars = random_chars(1920, 8);
    test_page sorted(chars, 0x1E), slowed(chars, 0x1E), unslowed(chars, 0x1E);
    break_flag.store(0);
    row().routine(sorted.ref(), sorted.count(), 0);
    break_flag.store(1);
    row().routine(slowed.ref(), slowed.count(), 1);
    row().routine(unslowed.ref(), unslowed.count(), 0);
    break_flag.store(0);
    EXPECT_EQ(state_of(unslowed), state_of(slowed));
    if (row().key != sort_key::none) {
        EXPECT_NE(unslowed.chars(), sorted.chars());
    }
}

TEST_P(every_row, every_checkpoint_waits_the_slow_factor) {
    const std::string chars = random_chars(200, 61);
    const long checkpoints = [&] {
        test_page page(chars);
        return run(machine, row(), page).checkpoints;
    }();
    for (int units : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE("slow " + std::to_string(units));
        long calls = 0;
        bool all_slow = true;
        machine.on_delay = [&](int got) {
            ++calls;
            all_slow = all_slow && got == units;
        };
        test_page page(chars);
        row().routine(page.ref(), page.count(), static_cast<std::int16_t>(units));
        machine.on_delay = nullptr;
        EXPECT_TRUE(all_slow);
        EXPECT_EQ(calls, checkpoints);
    }
}

// The lab runs the same template on its observed page: the same checkpoints,
// whole and broken, and exchanges and stores as the row says it moves.
TEST_P(every_row, the_lab_counts_what_the_screen_run_does) {
    for (unsigned seed : {81u, 82u}) {
        const std::string chars = random_chars(1920, seed);
        lab::page_image image(2 * chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            image[2 * i] = static_cast<std::uint8_t>(chars[i]);
            image[2 * i + 1] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        const int count = static_cast<int>(chars.size());
        test_page page = tagged_page(chars);
        const long checkpoints = run(machine, row(), page).checkpoints;
        const lab::run_counts counted = lab::count_run(row(), image, count);
        EXPECT_EQ(counted.checkpoints, checkpoints);
        EXPECT_EQ(counted.in_order, true);

        const bool exchanges = moves_some_by(row().moves, moves_by::exchanges);
        const bool own_stores = moves_some_by(row().moves, moves_by::shifts) ||
                                moves_some_by(row().moves, moves_by::own_stores);
        EXPECT_EQ(counted.exchanges > 0, exchanges);
        // An exchange is counted as two stores too.
        EXPECT_EQ(counted.stores > 2 * counted.exchanges, own_stores);
        // Own stores come in pairs, one exchange each.
        if (row().moves == moves_by::own_stores) {
            EXPECT_EQ(counted.stores % 2, 0);
        }

        for (long k : {1L, checkpoints / 2, checkpoints}) {
            if (k < 1) continue;
            test_page broken = tagged_page(chars);
            EXPECT_EQ(lab::count_run(row(), image, count, k).checkpoints,
                      run(machine, row(), broken, k).checkpoints)
                << "break from " << k;
        }
    }
}

TEST(algorithm_table_lookup, finds_a_row_by_its_menu_name_or_its_code_name) {
    for (const algorithm_row& row : algorithm_table) {
        EXPECT_EQ(find_algorithm(row.name), &row);
        EXPECT_EQ(find_algorithm(row.code_name), &row);
    }
    EXPECT_EQ(find_algorithm("bogo sort"), nullptr);
    EXPECT_EQ(find_algorithm(""), nullptr);
}

TEST(algorithm_table_texts, fit_the_menu_and_the_help_line) {
    for (int index = 0; index < algorithm_count; ++index) {
        EXPECT_LE(std::strlen(algorithm_names[index]), 21u) << "row " << index;
        EXPECT_LE(std::strlen(algorithm_help[index]), 77u) << "row " << index;
        EXPECT_EQ(algorithm_colors[index], 0x97) << "row " << index;
        EXPECT_NE(algorithm_table[index].routine, nullptr) << "row " << index;
    }
}

// The help texts are constants that say how many routines there are in
// words: a row added or taken away makes them say it again.
TEST(algorithm_table_texts, the_help_texts_count_the_rows) {
    std::string word = algorithm_count_word;
    EXPECT_NE(lab::help_text(lab::lab_command::none).find(" " + word + " sort routines"),
              std::string::npos);
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    EXPECT_NE(std::string(usage_text).find(word + " sort routines"), std::string::npos);
}

// The empty slot is the one row that orders nothing, and it moves nothing.
TEST(algorithm_table_rows, the_row_that_orders_nothing_moves_nothing) {
    for (const algorithm_row& row : algorithm_table) {
        EXPECT_EQ(row.key == sort_key::none, row.moves == moves_by::nothing) << row.code_name;
    }
}

}  // namespace
}  // namespace ravelbox
