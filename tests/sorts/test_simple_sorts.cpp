// The exchange, insertion, Shell's and heap sorts worked by hand: their step
// calls, the pages they show at each, and what a break leaves. What every
// routine keeps to is checked over the whole registry in
// test_algorithm_table.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sorts/algorithm_table.h"
#include "sorts/observed_view.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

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

struct run_result {
    long calls = 0;
    std::vector<std::string> seen;  // the page's characters at each step call
};

run_result run(headless_machine& machine, sort_routine routine, test_page& page,
               long break_from = 0, bool record = false) {
    run_result result;
    std::function<void(long)> on_step;
    if (record) on_step = [&](long) { result.seen.push_back(page.chars()); };
    result.calls = watched_run(machine, routine, page, break_from, on_step);
    return result;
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

// Counts the stores and checkpoints of a run on the lab's observed page, and
// the stores that write a cell's own character back.
class store_counter final : public page_observer {
  public:
    explicit store_counter(const std::vector<std::uint8_t>& before) : before_(before) {}

    long stores = 0;
    long self_stores = 0;
    long checkpoints = 0;

    void read(int, std::uint8_t) override {}
    void read_cell(int, std::uint8_t, std::uint8_t) override {}
    void compared(compared_key, relation, compared_key, bool) override {}
    void stored(int cell, std::uint8_t c) override {
        ++stores;
        if (before_[2 * static_cast<std::size_t>(cell)] == c) ++self_stores;
    }
    void exchanged(int, int, bool) override { stores += 2; }
    std::uint16_t checkpoint() override {
        ++checkpoints;
        return 0;
    }
    void range_opened() override {}
    void range_closed() override {}
    void ranges_pending(int) override {}

  private:
    const std::vector<std::uint8_t>& before_;
};

TEST(shell_sort_1_stores, sorted_page_gets_only_its_own_characters_back) {
    for (long n : {9L, 100L, 1920L}) {
        const std::string sorted = key_sorted(random_chars(static_cast<int>(n), 41));
        std::vector<std::uint8_t> bytes(2 * sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            bytes[2 * i] = static_cast<std::uint8_t>(sorted[i]);
        const std::vector<std::uint8_t> before = bytes;
        store_counter counter(before);
        find_algorithm("shell_sort_1")
            ->observed(observed_view{bytes.data(), &counter}, static_cast<std::int16_t>(n), 1);
        EXPECT_EQ(counter.checkpoints, 0);
        EXPECT_EQ(counter.stores, 4 * n - 15) << "count " << n;  // n - 8, n - 4, n - 2, n - 1
        EXPECT_EQ(counter.self_stores, counter.stores);
        EXPECT_EQ(bytes, before);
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
