// The exchange, insertion, Shell's and heap sorts: order, the cells they leave
// alone, their step calls, and what a break leaves on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "sorts/algorithm_table.h"
#include "sorts/shell_sort_1.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

// The registry's rows that this file checks, by their names in the code.
struct routine_row {
    const char* name;
    sort_routine real = find_algorithm(name)->routine;
    plain_routine plain = find_algorithm(name)->plain;
};

const routine_row sorting_routines[] = {
    {"bubble_sort"},  {"shuttle_sort"}, {"simple_sifting"}, {"straight_insertion"},
    {"shell_sort_1"}, {"shell_sort_2"}, {"heap_sort"},      {"treesort_3"},
};

void PrintTo(const routine_row& row, std::ostream* os) {
    *os << row.name;
}

const routine_row your_sort_row = {"your_sort"};

std::int8_t key_of(char c) {
    return static_cast<std::int8_t>(c);
}

// Ascending character key: 0x80..0xFF, then 0x00..0x7F.
std::string key_sorted(std::string s) {
    std::stable_sort(s.begin(), s.end(), [](char a, char b) { return key_of(a) < key_of(b); });
    return s;
}

// Every cell its own attribute (as far as a byte allows), so a moved
// attribute shows.
test_page tagged_page(const std::string& chars) {
    test_page page(chars);
    for (int i = 0; i < page.count(); ++i)
        page.set_attribute(i, static_cast<std::uint8_t>(i * 7 + 3));
    return page;
}

long inversions(const std::string& s) {
    long count = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        for (std::size_t j = i + 1; j < s.size(); ++j)
            if (key_of(s[j]) < key_of(s[i])) ++count;
    return count;
}

std::map<char, int> census(const std::string& s) {
    std::map<char, int> counts;
    for (char c : s) ++counts[c];
    return counts;
}

struct run_result {
    long calls = 0;
    std::vector<std::string> seen;  // the page's characters at each step call
};

// Runs with slow factor 1 so that every step reaches the headless delay;
// step returns 1 from call `break_from` on (0: never).
run_result run(headless_machine& machine, sort_routine routine, test_page& page,
               long break_from = 0, bool record = false) {
    break_flag.store(0);
    run_result result;
    {
        step_watch watch(machine, break_from);
        if (record) watch.on_step = [&](long) { result.seen.push_back(page.chars()); };
        routine(page.ref(), page.count(), 1);
        result.calls = watch.calls;
    }
    machine.on_delay = nullptr;
    break_flag.store(0);
    return result;
}

class each_sort : public pc_test, public ::testing::WithParamInterface<routine_row> {};

std::string row_name(const ::testing::TestParamInfo<routine_row>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(sorts, each_sort, ::testing::ValuesIn(sorting_routines), row_name);

TEST_P(each_sort, orders_random_pages_by_character_key_and_leaves_attributes_in_place) {
    const int counts[] = {0, 1, 2, 3, 10, 97, 1920};
    for (int n : counts) {
        for (unsigned seed : {1u, 2u, 3u}) {
            const std::string before = random_chars(n, seed * 1000u + static_cast<unsigned>(n));
            test_page page = tagged_page(before);
            const std::string attributes = page.attributes();
            run(machine, GetParam().real, page);
            EXPECT_EQ(page.chars(), key_sorted(before)) << "count " << n << " seed " << seed;
            EXPECT_EQ(page.attributes(), attributes) << "count " << n << " seed " << seed;
        }
    }
}

TEST_P(each_sort, puts_high_characters_before_the_low_ones) {
    std::string before;
    for (int i = 0; i < 1920; ++i) before.push_back(i % 3 == 0 ? '\xB0' : 'A');
    test_page page(before);
    run(machine, GetParam().real, page);
    EXPECT_EQ(page.chars(), std::string(640, '\xB0') + std::string(1280, 'A'));
}

TEST_P(each_sort, orders_the_extremes_of_the_character_key) {
    test_page page(std::string("\x7F\x00\xFF\x80\x01\xFE", 6));
    run(machine, GetParam().real, page);
    EXPECT_EQ(page.chars(), std::string("\x80\xFE\xFF\x00\x01\x7F", 6));
}

TEST_P(each_sort, plain_entry_point_leaves_the_same_page) {
    for (unsigned seed : {7u, 8u}) {
        const std::string chars = random_chars(1920, seed);
        test_page page = tagged_page(chars);
        std::vector<std::uint8_t> plain(2 * chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            plain[2 * i] = static_cast<std::uint8_t>(chars[i]);
            plain[2 * i + 1] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        run(machine, GetParam().real, page);
        GetParam().plain(plain.data(), page.count());
        std::string plain_chars, plain_attributes;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            plain_chars.push_back(static_cast<char>(plain[2 * i]));
            plain_attributes.push_back(static_cast<char>(plain[2 * i + 1]));
        }
        EXPECT_EQ(plain_chars, page.chars());
        EXPECT_EQ(plain_attributes, page.attributes());
    }
}

// A break from the k-th step call on leaves the page exactly as it stood at
// that call of an unbroken run, with nothing moved after it.
TEST_P(each_sort, break_leaves_the_page_as_it_stood_at_that_step) {
    const bool may_hold_a_character = std::string(GetParam().name) == "shell_sort_1" ||
                                      std::string(GetParam().name) == "treesort_3";
    for (int n : {120, 1920}) {
        const std::string before = random_chars(n, 55u + static_cast<unsigned>(n));
        test_page unbroken = tagged_page(before);
        const long total = run(machine, GetParam().real, unbroken).calls;
        ASSERT_GT(total, 2);
        for (long k : {1L, 2L, total / 2, total}) {
            test_page watched = tagged_page(before);
            std::string at_k;
            {
                break_flag.store(0);
                step_watch watch(machine);
                watch.on_step = [&](long call) {
                    if (call == k) at_k = watched.chars();
                };
                GetParam().real(watched.ref(), watched.count(), 1);
                machine.on_delay = nullptr;
            }
            test_page broken = tagged_page(before);
            const std::string attributes = broken.attributes();
            const long calls = run(machine, GetParam().real, broken, k).calls;
            EXPECT_EQ(broken.chars(), at_k) << "count " << n << " break from " << k;
            EXPECT_EQ(broken.attributes(), attributes);
            // treesort_3 meets its own checkpoint after a sift that broke.
            if (std::string(GetParam().name) == "treesort_3") {
                EXPECT_TRUE(calls == k || calls == k + 1) << calls << " calls, break from " << k;
            } else {
                EXPECT_EQ(calls, k);
            }
            auto have = census(broken.chars());
            auto had = census(before);
            if (have == had) continue;
            // Otherwise one character is held aside and the one moved last
            // stands in two cells.
            ASSERT_TRUE(may_hold_a_character) << "characters lost at break from " << k;
            int missing = 0, doubled = 0;
            for (auto [c, number] : had) {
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

TEST_P(each_sort, page_of_one_repeated_character_is_unchanged) {
    for (int n : {1, 2, 3, 10, 1920}) {
        test_page page = tagged_page(std::string(static_cast<std::size_t>(n), 'q'));
        const std::string attributes = page.attributes();
        const run_result result = run(machine, GetParam().real, page, 0, n <= 10);
        EXPECT_EQ(page.chars(), std::string(static_cast<std::size_t>(n), 'q'));
        EXPECT_EQ(page.attributes(), attributes);
        for (const std::string& seen : result.seen)
            EXPECT_EQ(seen, std::string(static_cast<std::size_t>(n), 'q'));
    }
}

TEST_F(pc_test, your_sort_neither_steps_nor_touches_the_page) {
    for (int n : {0, 1, 1920}) {
        const std::string before = random_chars(n, 99);
        test_page page = tagged_page(before);
        const std::string attributes = page.attributes();
        EXPECT_EQ(run(machine, your_sort_row.real, page).calls, 0);
        EXPECT_EQ(page.chars(), before);
        EXPECT_EQ(page.attributes(), attributes);
        // Even with the break flag already up.
        break_flag.store(1);
        your_sort_row.real(page.ref(), page.count(), 1);
        EXPECT_EQ(page.chars(), before);
        EXPECT_EQ(machine.delay_units, 0);
    }
}

// Step calls in a run without break, as a function of the count.
struct step_count_row {
    const char* name;
    sort_routine routine() const { return find_algorithm(name)->routine; }
    long (*calls)(long n);
};

// clang-format off
const step_count_row steps_on_any_page[] = {
    {"straight_insertion", [](long n) { return n - 1; }},
    {"heap_sort",          [](long n) { return n / 2 + n - 1; }},
    {"bubble_sort",        nullptr},  // one per inverted pair
    {"shuttle_sort",       nullptr},
};
// clang-format on

TEST_F(pc_test, step_calls_on_any_page) {
    for (const step_count_row& row : steps_on_any_page) {
        for (int n : {1, 2, 3, 10, 97, 1920}) {
            for (unsigned seed : {11u, 12u}) {
                const std::string before = random_chars(n, seed);
                test_page page(before);
                const long expected = row.calls ? row.calls(n) : inversions(before);
                EXPECT_EQ(run(machine, row.routine(), page).calls, expected)
                    << row.name << " count " << n << " seed " << seed;
            }
        }
    }
}

// True when b is a with one pair of neighbouring cells exchanged, the lower
// cell having held the greater key.
bool one_neighbour_exchange(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    std::size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    if (first + 1 >= a.size()) return false;
    return a[first] == b[first + 1] && a[first + 1] == b[first] &&
           key_of(a[first + 1]) < key_of(a[first]) &&
           a.compare(first + 2, std::string::npos, b, first + 2, std::string::npos) == 0;
}

TEST_F(pc_test, bubble_sort_exchanges_once_before_each_step) {
    const std::string before = random_chars(300, 21);
    test_page page(before);
    const run_result result = run(machine, find_algorithm("bubble_sort")->routine, page, 0, true);
    ASSERT_EQ(result.calls, inversions(before));
    std::string previous = before;
    for (const std::string& seen : result.seen) {
        ASSERT_TRUE(one_neighbour_exchange(previous, seen));
        previous = seen;
    }
    EXPECT_EQ(page.chars(), previous);
}

TEST_F(pc_test, shuttle_sort_exchanges_once_after_each_step) {
    const std::string before = random_chars(300, 22);
    test_page page(before);
    const run_result result = run(machine, find_algorithm("shuttle_sort")->routine, page, 0, true);
    ASSERT_EQ(result.calls, inversions(before));
    ASSERT_FALSE(result.seen.empty());
    EXPECT_EQ(result.seen.front(), before);
    for (std::size_t i = 1; i < result.seen.size(); ++i)
        ASSERT_TRUE(one_neighbour_exchange(result.seen[i - 1], result.seen[i]));
    EXPECT_TRUE(one_neighbour_exchange(result.seen.back(), page.chars()));
}

// On a page already in order: the step calls (-1: any number), and whether the
// page is seen out of order at some step before it settles again.
struct sorted_page_row {
    const char* name;
    sort_routine routine() const { return find_algorithm(name)->routine; }
    long (*calls)(long n);
    bool moves_the_page;
};

// clang-format off
const sorted_page_row on_a_sorted_page[] = {
    {"bubble_sort",        [](long) { return 0L; },             false},
    {"shuttle_sort",       [](long) { return 0L; },             false},
    {"simple_sifting",     [](long n) { return n - 1; },        false},
    {"straight_insertion", [](long n) { return n - 1; },        false},
    {"shell_sort_1",       [](long) { return 0L; },             false},
    {"shell_sort_2",       [](long) { return 0L; },             false},
    {"heap_sort",          [](long n) { return n / 2 + n - 1; }, true},
    {"treesort_3",         nullptr,                             true},
};
// clang-format on

TEST_F(pc_test, page_already_in_order) {
    for (const sorted_page_row& row : on_a_sorted_page) {
        for (int n : {10, 1920}) {
            const std::string sorted = key_sorted(random_chars(n, 31));
            test_page page = tagged_page(sorted);
            const std::string attributes = page.attributes();
            bool moved = false;
            long calls = 0;
            {
                step_watch watch(machine);
                watch.on_step = [&](long) { moved = moved || page.chars() != sorted; };
                row.routine()(page.ref(), page.count(), 1);
                calls = watch.calls;
                machine.on_delay = nullptr;
            }
            if (row.calls) {
                EXPECT_EQ(calls, row.calls(n)) << row.name << " count " << n;
            }
            EXPECT_EQ(page.chars(), sorted) << row.name;
            EXPECT_EQ(page.attributes(), attributes) << row.name;
            EXPECT_EQ(moved, row.moves_the_page) << row.name << " count " << n;
        }
    }
}

// Counts the stores of shell_sort_1 on a plain array, and the stores that
// write a cell's own character back.
struct counting_view {
    std::uint8_t* bytes;
    long* stores;
    long* self_stores;
    long* steps;

    std::uint8_t chr(int cell) const { return bytes[2 * cell]; }
    void set_chr(int cell, std::uint8_t c) const {
        ++*stores;
        if (bytes[2 * cell] == c) ++*self_stores;
        bytes[2 * cell] = c;
    }
    std::int8_t char_key(int cell) const { return static_cast<std::int8_t>(bytes[2 * cell]); }
    std::int8_t key_of(std::uint8_t c) const { return static_cast<std::int8_t>(c); }
    std::uint16_t step(std::int16_t) const {
        ++*steps;
        return 0;
    }
};

TEST(shell_sort_1_stores, sorted_page_gets_only_its_own_characters_back) {
    for (long n : {9L, 100L, 1920L}) {
        const std::string sorted = key_sorted(random_chars(static_cast<int>(n), 41));
        std::vector<std::uint8_t> bytes(2 * sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            bytes[2 * i] = static_cast<std::uint8_t>(sorted[i]);
        long stores = 0, self_stores = 0, steps = 0;
        shell_sort_1(counting_view{bytes.data(), &stores, &self_stores, &steps},
                     static_cast<std::int16_t>(n), 1);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(stores, 4 * n - 15) << "count " << n;  // n - 8, n - 4, n - 2, n - 1
        EXPECT_EQ(self_stores, stores);
    }
}

// Hand-traced runs on tiny pages: the page after a break from the k-th step
// call on, and the number of step calls made.
struct break_case {
    const char* name;
    sort_routine routine() const { return find_algorithm(name)->routine; }
    const char* before;
    long break_from;
    const char* after;
    long calls;
};

// clang-format off
const break_case break_cases[] = {
    // Exchange, then step.
    {"bubble_sort",        "CBA",  1, "BCA",  1},
    {"bubble_sort",        "CBA",  2, "BAC",  2},
    {"bubble_sort",        "CBA",  3, "ABC",  3},
    // No exchange left to make: the break is never seen.
    {"bubble_sort",        "ACB",  2, "ABC",  1},
    // Step, then exchange.
    {"shuttle_sort",       "CBA",  1, "CBA",  1},
    {"shuttle_sort",       "CBA",  2, "BCA",  2},
    {"shuttle_sort",       "CBA",  3, "BAC",  3},
    // Step before each cell is taken.
    {"simple_sifting",     "CBA",  1, "CBA",  1},
    {"simple_sifting",     "CBA",  2, "BCA",  2},
    {"simple_sifting",     "DCBA", 3, "BCDA", 3},
    // Selection of the lowest-numbered greatest key, then step, then exchange.
    {"straight_insertion", "BABA", 1, "BABA", 1},
    {"straight_insertion", "BABA", 2, "AABB", 2},
    {"straight_insertion", "CBA",  2, "ABC",  2},
    // Gaps 4 and 2 shift nothing here; in gap 1 the break before the second
    // shift of one insertion leaves E in two cells and the held C nowhere.
    {"shell_sort_1",       "ADBEC", 1, "ADBEC", 1},
    {"shell_sort_1",       "ADBEC", 2, "ABDEC", 2},
    {"shell_sort_1",       "ADBEC", 3, "ABDEE", 3},
    // Gap 8: two insertions of one shift each.
    {"shell_sort_1",       "JIHGFEDCBA", 2, "BIHGFEDCJA", 2},
    // Gaps 2 and 1 on four cells.
    {"shell_sort_2",       "DCBA", 1, "DCBA", 1},
    {"shell_sort_2",       "DCBA", 2, "BCDA", 2},
    {"shell_sort_2",       "DCBA", 3, "BADC", 3},
    // One building cycle, then selection cycles.
    {"heap_sort",          "CBA",  1, "CBA",  1},
    {"heap_sort",          "CBA",  2, "CBA",  2},
    {"heap_sort",          "CBA",  3, "BAC",  3},
    // Building: a break at the second level of a sift leaves D in two cells,
    // and the building phase returns at once.
    {"treesort_3",         "ABCD", 1, "ABCD", 1},
    {"treesort_3",         "ABCD", 2, "ABCD", 2},
    {"treesort_3",         "ABCD", 3, "ADCD", 3},
    // Selection: a break inside the sift goes on to the routine's own step
    // and returns without exchanging.
    {"treesort_3",         "CBA",  2, "CBA",  3},
    {"treesort_3",         "CBA",  3, "CBA",  3},
    {"treesort_3",         "CBA",  5, "BBC",  6},
    {"treesort_3",         "CBA",  6, "BAC",  6},
};
// clang-format on

TEST_F(pc_test, break_from_the_kth_step_on_tiny_pages) {
    for (const break_case& c : break_cases) {
        test_page page = tagged_page(c.before);
        const std::string attributes = page.attributes();
        const long calls = run(machine, c.routine(), page, c.break_from).calls;
        EXPECT_EQ(page.chars(), c.after) << c.name << " " << c.before << " from " << c.break_from;
        EXPECT_EQ(calls, c.calls) << c.name << " " << c.before << " from " << c.break_from;
        EXPECT_EQ(page.attributes(), attributes) << c.name;
    }
}

// The page as each step call sees it, in whole runs.
struct step_trace_case {
    const char* name;
    sort_routine routine() const { return find_algorithm(name)->routine; }
    const char* before;
    std::vector<std::string> seen;
    const char* after;
};

TEST_F(pc_test, pages_seen_at_each_step) {
    const step_trace_case cases[] = {
  // The building sift of cell 1 has no child (2 >= 2); the selection
  // sift from cell 0 with limit 1 compares cell 1 with cell 0.
        {"treesort_3",         "AB",    {"AB", "AB", "BB", "BA"},                   "AB"   },
        {"treesort_3",         "BA",    {"BA", "BA", "BA"},                         "AB"   },
        {"treesort_3",         "AA",    {"AA", "AA", "AA"},                         "AA"   },
 // The right child (cell 3) of cell 1 lies past a three-cell page.
        {"treesort_3",         "CBA",   {"CBA", "CBA", "CBA", "ABC", "BBC", "BAC"}, "ABC"  },
 // Equal greatest keys: the first pass exchanges cell 0 with cell 3.
        {"straight_insertion", "BABA",  {"BABA", "AABB", "AABB"},                   "AABB" },
        {"simple_sifting",     "CBA",   {"CBA", "BCA"},                             "ABC"  },
        {"shell_sort_1",       "ADBEC", {"ADBEC", "ABDEC", "ABDEE"},                "ABCDE"},
        {"heap_sort",          "CBA",   {"CBA", "CBA", "BAC"},                      "ABC"  },
        {"heap_sort",          "BA",    {"BA", "BA"},                               "AB"   },
    };
    for (const step_trace_case& c : cases) {
        test_page page(c.before);
        const run_result result = run(machine, c.routine(), page, 0, true);
        EXPECT_EQ(result.seen, c.seen) << c.name << " " << c.before;
        EXPECT_EQ(page.chars(), c.after) << c.name << " " << c.before;
    }
}

}  // namespace
}  // namespace ravelbox
