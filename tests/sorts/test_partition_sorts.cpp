// The partition-exchange sorts: quicksort, median-of-3 quicksort, quicker
// quicksort, Singleton's algorithm and radix exchange. Their pending ranges
// make a break leave a page that is not simply the one at the break, so each
// has a small reference model written here from the routine's description in
// its simplest form (plain ints, std::vector, std::swap), which gives the
// exact page and the number of step calls for any page and any break point;
// a few pages worked out by hand pin the models themselves down. Whole runs
// are pinned in test_routine_traces.cpp, and what every routine keeps to is
// checked over the registry in test_algorithm_table.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sorts/algorithm_table.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

// ---------------------------------------------------------------------------
// Reference models. A cell is character + 256 x attribute.

struct model_run {
    std::vector<std::uint16_t> cells;
    long break_from = 0;  // step returns 1 from this call on; 0: never
    long steps = 0;

    // A checkpoint: true when the routine must return.
    bool broken() {
        ++steps;
        return break_from != 0 && steps >= break_from;
    }
    int n() const { return static_cast<int>(cells.size()); }
    std::uint8_t chr(int i) const { return static_cast<std::uint8_t>(cells[i] & 0xFF); }
    int char_key(int i) const { return static_cast<std::int8_t>(chr(i)); }
    int cell_key(int i) const { return static_cast<std::int16_t>(cells[i]); }
    void swap_cells(int a, int b) { std::swap(cells[a], cells[b]); }
    void set_chr(int i, std::uint8_t c) {
        cells[i] = static_cast<std::uint16_t>((cells[i] & 0xFF00) | c);
    }
    void swap_chars(int a, int b) {
        const std::uint8_t ca = chr(a);
        set_chr(a, chr(b));
        set_chr(b, ca);
    }
};

void model_quicksort_range(model_run& m, int lo, int hi) {
    if (hi <= lo) return;
    const int v = m.cell_key(lo);
    int i = lo;
    int j = hi + 1;
    for (;;) {
        do ++i;
        while (i < m.n() && m.cell_key(i) < v);
        do --j;
        while (m.cell_key(j) > v);
        if (m.broken()) return;
        if (i >= j) break;
        m.swap_cells(i, j);
    }
    m.swap_cells(lo, j);
    model_quicksort_range(m, lo, j - 1);
    model_quicksort_range(m, j + 1, hi);
}
void model_quicksort(model_run& m) {
    model_quicksort_range(m, 0, m.n() - 1);
}

void model_median_range(model_run& m, int lo, int hi) {
    if (hi - lo == 1) {
        if (m.cell_key(lo) > m.cell_key(hi)) {
            if (m.broken()) return;
            m.swap_cells(lo, hi);
        }
        return;
    }
    if (hi - lo < 2) return;
    const int mid = (lo + hi) / 2;
    if (m.cell_key(lo) > m.cell_key(hi)) m.swap_cells(lo, hi);
    if (m.cell_key(mid) > m.cell_key(hi)) m.swap_cells(mid, hi);
    if (m.cell_key(mid) < m.cell_key(lo)) m.swap_cells(lo, mid);
    if (m.broken()) return;
    m.swap_cells(lo + 1, mid);
    const int v = m.cell_key(lo);
    int i = lo;
    int j = hi + 1;
    for (;;) {
        do ++i;
        while (m.cell_key(i) < v);
        do --j;
        while (m.cell_key(j) > v);
        if (i >= j) break;
        m.swap_cells(i, j);
    }
    if (m.broken()) return;
    m.swap_cells(lo, j);
    model_median_range(m, lo, j - 1);
    model_median_range(m, j + 1, hi);
}
void model_median_of_3(model_run& m) {
    model_median_range(m, 0, m.n() - 1);
}

void model_quicker(model_run& m) {
    std::vector<std::pair<int, int>> pending;
    int lo = 0;
    int hi = m.n() - 1;
    bool partition = m.n() >= 3;
    while (partition) {
        if (m.char_key(hi) < m.char_key(lo)) m.swap_chars(lo, hi);
        const int mid = (lo + hi) / 2;
        if (m.char_key(mid) > m.char_key(hi)) m.swap_chars(mid, hi);
        if (m.char_key(mid) < m.char_key(lo)) m.swap_chars(lo, mid);
        if (m.broken()) return;
        m.swap_chars(lo + 1, mid);
        const int v = m.char_key(lo + 1);
        int i = lo + 1;
        int j = hi;
        for (;;) {
            do ++i;
            while (m.char_key(i) < v);
            do --j;
            while (m.char_key(j) > v);
            if (j <= i) break;
            m.swap_chars(i, j);
        }
        if (m.broken()) return;
        m.swap_chars(lo, j);
        const int left = j - lo;
        const int right = hi - j;
        const bool both_large = left > 9 && right > 9;
        if (both_large && right >= left) {
            pending.emplace_back(j + 1, hi);
            hi = j - 1;
        } else if (both_large) {
            pending.emplace_back(lo, j - 1);
            lo = j + 1;
        } else if (left > 9) {
            hi = j - 1;
        } else if (right > 9) {
            lo = j + 1;
        } else if (pending.empty()) {
            partition = false;
        } else {
            std::tie(lo, hi) = pending.back();
            pending.pop_back();
        }
    }
    // Straight insertion that stops on equal keys is a stable sort of the
    // characters; the attributes stay where they are.
    std::vector<std::uint8_t> chars;
    for (int i = 0; i < m.n(); ++i) chars.push_back(m.chr(i));
    std::stable_sort(chars.begin(), chars.end(), [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::int8_t>(a) < static_cast<std::int8_t>(b);
    });
    for (int i = 0; i < m.n(); ++i) m.set_chr(i, chars[static_cast<std::size_t>(i)]);
}

void model_singleton(model_run& m) {
    auto key = [&](int k) { return m.char_key(k - 1); };
    auto exchange = [&](int a, int b) { m.swap_chars(a - 1, b - 1); };
    std::vector<std::pair<int, int>> pending;
    int i = 1;
    int j = m.n();
    for (;;) {
        if (j - i < 1) {
            if (pending.empty()) return;
            std::tie(i, j) = pending.back();
            pending.pop_back();
            continue;
        }
        if (m.broken()) return;
        int k = i;
        const int mid = (i + j) / 2;
        if (key(i) > key(mid)) exchange(i, mid);
        int l = j;
        if (key(j) < key(mid)) {
            exchange(j, mid);
            if (key(i) > key(mid)) exchange(i, mid);
        }
        const int t = key(mid);
        for (;;) {
            do --l;
            while (key(l) > t);
            do ++k;
            while (key(k) < t);
            if (k > l) break;
            exchange(k, l);
        }
        if (l - i > j - k) {
            pending.emplace_back(i, l);
            i = k;
        } else {
            pending.emplace_back(k, j);
            j = l;
        }
    }
}

void model_radix_range(model_run& m, int l, int r, int b) {
    if (r <= l || b < 0) return;
    auto bit = [&](int k) { return (m.chr(k - 1) >> b) & 1; };
    int i = l;
    int j = r;
    do {
        while (i < j && bit(i) == 0) ++i;
        while (i < j && bit(j) == 1) --j;
        m.swap_chars(i - 1, j - 1);
        if (m.broken()) return;
    } while (j > i);
    if (bit(r) == 0) ++j;
    model_radix_range(m, l, j - 1, b - 1);
    model_radix_range(m, j, r, b - 1);
}
void model_radix(model_run& m) {
    model_radix_range(m, 1, m.n(), 6);
}

// ---------------------------------------------------------------------------
// The routines under test.

// The models, each beside the registry row it models (by its name in the code).
struct routine_row {
    const char* name;
    void (*model)(model_run&);
    const algorithm_row& row = *find_algorithm(name);
    sort_routine routine = row.routine;
    sort_key key = row.key;
    bool moves_cells = row.key == sort_key::cell;  // whole cells, or character bytes only
};

const routine_row routines[] = {
    {"quicksort",             model_quicksort  },
    {"median_of_3_quicksort", model_median_of_3},
    {"quicker_quicksort",     model_quicker    },
    {"singleton_sort",        model_singleton  },
    {"radix_exchange",        model_radix      },
};

const routine_row& routine_named(const std::string& name) {
    for (const routine_row& row : routines)
        if (name == row.name) return row;
    throw std::invalid_argument(name);
}

// ---------------------------------------------------------------------------
// Pages.

struct page_input {
    std::string chars;
    std::string attrs;  // one per cell
};

page_input uniform(std::string chars, std::uint8_t attribute = 0x70) {
    std::string attrs(chars.size(), static_cast<char>(attribute));
    return {std::move(chars), std::move(attrs)};
}

enum class fill { any_byte, ascii, few_letters, ascending, descending };
enum class colour { plain_0x70, high_0x9f, per_cell };

page_input make_page(int count, fill kind, colour attrs, unsigned seed) {
    std::mt19937 gen(seed);
    page_input page;
    for (int i = 0; i < count; ++i) {
        int c = 0;
        switch (kind) {
            case fill::any_byte:
                c = static_cast<int>(gen() % 256);
                break;
            case fill::ascii:
                c = static_cast<int>(gen() % 128);
                break;
            case fill::few_letters:
                c = 'A' + static_cast<int>(gen() % 4);
                break;
            case fill::ascending:
                c = 0x20 + i * 95 / count;
                break;
            case fill::descending:
                c = 0x7E - i * 95 / count;
                break;
        }
        int a = 0x70;
        if (attrs == colour::high_0x9f) a = 0x9F;
        if (attrs == colour::per_cell) a = (i * 7 + 3) % 256;
        page.chars.push_back(static_cast<char>(c));
        page.attrs.push_back(static_cast<char>(a));
    }
    return page;
}

std::vector<std::uint16_t> cells_of(const std::string& chars, const std::string& attrs) {
    std::vector<std::uint16_t> cells;
    for (std::size_t i = 0; i < chars.size(); ++i)
        cells.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(chars[i]) |
                                                   static_cast<std::uint8_t>(attrs[i]) << 8));
    return cells;
}

std::string chars_of(const std::vector<std::uint16_t>& cells) {
    std::string s;
    for (std::uint16_t c : cells) s.push_back(static_cast<char>(c & 0xFF));
    return s;
}
std::string attrs_of(const std::vector<std::uint16_t>& cells) {
    std::string s;
    for (std::uint16_t c : cells) s.push_back(static_cast<char>(c >> 8));
    return s;
}

struct run_result {
    std::string chars;
    std::string attrs;
    long steps = 0;
    std::string chars_at_break;  // the page as it stood at the break_from-th step call
    std::string attrs_at_break;
};

model_run run_model(const routine_row& row, const page_input& in, long break_from = 0) {
    model_run m;
    m.cells = cells_of(in.chars, in.attrs);
    m.break_from = break_from;
    row.model(m);
    return m;
}

template <class T>
std::vector<T> sorted_copy(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}
std::string sorted_copy(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

int key_of(sort_key key, std::uint16_t cell) {
    switch (key) {
        case sort_key::character:
            return static_cast<std::int8_t>(cell & 0xFF);
        case sort_key::cell:
            return static_cast<std::int16_t>(cell);
        case sort_key::bits_6_to_0:
            return cell & 0x7F;
        case sort_key::unsigned_character:
            return cell & 0xFF;
        case sort_key::none:
            break;
    }
    return 0;
}

// Where in the page the first cell out of order stands, or -1.
int first_out_of_order(sort_key key, const std::vector<std::uint16_t>& cells) {
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (key_of(key, cells[i - 1]) > key_of(key, cells[i])) return static_cast<int>(i);
    return -1;
}

class partition_sorts : public pc_test {
  protected:
    run_result run(const routine_row& row, const page_input& in, long break_from = 0,
                   std::int16_t slow = 1) {
        break_flag.store(0);
        test_page page(in.chars);
        for (std::size_t i = 0; i < in.attrs.size(); ++i)
            page.set_attribute(static_cast<int>(i), static_cast<std::uint8_t>(in.attrs[i]));
        run_result result;
        step_watch watch(machine, break_from);
        watch.on_step = [&](long call) {
            if (call == break_from) {
                result.chars_at_break = page.chars();
                result.attrs_at_break = page.attributes();
            }
        };
        row.routine(page.ref(), page.count(), slow);
        result.chars = page.chars();
        result.attrs = page.attributes();
        result.steps = watch.calls;
        break_flag.store(0);
        return result;
    }

    // The page and the step calls are exactly the model's, and the run is a
    // true rearrangement: whole cells, or characters with every attribute
    // left in its cell.
    void expect_as_model(const routine_row& row, const page_input& in, long break_from) {
        const run_result got = run(row, in, break_from);
        const model_run want = run_model(row, in, break_from);
        EXPECT_EQ(got.chars, chars_of(want.cells));
        EXPECT_EQ(got.attrs, attrs_of(want.cells));
        EXPECT_EQ(got.steps, want.steps);
        if (row.moves_cells) {
            EXPECT_EQ(sorted_copy(cells_of(got.chars, got.attrs)),
                      sorted_copy(cells_of(in.chars, in.attrs)));
        } else {
            EXPECT_EQ(sorted_copy(got.chars), sorted_copy(in.chars));
            EXPECT_EQ(got.attrs, in.attrs);
        }
    }
};

// ---------------------------------------------------------------------------

// Only a model holds the exact page a break leaves when pending ranges still
// move cells after it: a row that says so has one here.
TEST(partition_models, every_row_whose_ranges_move_after_a_break_has_a_model) {
    for (const algorithm_row& row : algorithm_table) {
        if (row.on_break != after_break::unwinds_moving) continue;
        const bool modelled = std::any_of(std::begin(routines), std::end(routines),
                                          [&](const routine_row& r) { return &r.row == &row; });
        EXPECT_TRUE(modelled) << row.code_name;
    }
}

// Pages small enough to follow by hand, each with and without a break.
TEST_F(partition_sorts, small_pages_worked_by_hand) {
    struct row {
        const char* routine;
        const char* page;
        long break_from;
        const char* expected;
        long steps;
    };
    const row rows[] = {
  // The upward scan of the first partition runs off the page's end.
        {"quicksort",             "BA",   0, "AB",   1 },
        {"quicksort",             "BA",   1, "BA",   1 },
        {"quicksort",             "ZABC", 0, "ABCZ", 3 },
        {"quicksort",             "ZABC", 2, "CABZ", 2 },
        {"quicksort",             "AAAA", 0, "AAAA", 3 },
 // Three cells are in order before the first step call.
        {"median_of_3_quicksort", "CBA",  0, "ABC",  2 },
        {"median_of_3_quicksort", "CBA",  1, "ABC",  1 },
 // A pair out of order: one step call, then the exchange.
        {"median_of_3_quicksort", "BA",   0, "AB",   1 },
        {"median_of_3_quicksort", "BA",   1, "BA",   1 },
        {"median_of_3_quicksort", "AB",   0, "AB",   0 },
 // A break leaves the partition as it is and no insertion pass.
        {"quicker_quicksort",     "DCBA", 0, "ABCD", 2 },
        {"quicker_quicksort",     "DCBA", 1, "ACBD", 1 },
        {"quicker_quicksort",     "DCBA", 2, "ACBD", 2 },
        {"quicker_quicksort",     "BA",   0, "AB",   0 },
        {"singleton_sort",        "BA",   0, "AB",   1 },
        {"singleton_sort",        "CBA",  0, "ABC",  1 },
        {"singleton_sort",        "CBA",  1, "CBA",  1 },
        {"singleton_sort",        "DCBA", 0, "ABCD", 3 },
 // '@' 1000000 and 'A' 1000001: six splits that change nothing, then
  // one exchange and the closing self-exchange on bit 0.
        {"radix_exchange",        "A@",   0, "@A",   8 },
        {"radix_exchange",        "A@",   7, "@A",   7 },
 // After a break in the lower part, the pending upper part on bit 5
  // still makes its scans and its first exchange.
        {"radix_exchange",        "! aA", 0, " !Aa", 10},
        {"radix_exchange",        "! aA", 7, " !Aa", 8 },
        {"radix_exchange",        "! aA", 2, "! Aa", 3 },
        {"radix_exchange",        "! aA", 1, "! aA", 1 },
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.routine) + " on " + r.page + ", break from " +
                     std::to_string(r.break_from));
        const routine_row& routine = routine_named(r.routine);
        const run_result got = run(routine, uniform(r.page), r.break_from);
        EXPECT_EQ(got.chars, r.expected);
        EXPECT_EQ(got.steps, r.steps);
        const model_run want = run_model(routine, uniform(r.page), r.break_from);
        EXPECT_EQ(chars_of(want.cells), r.expected);
        EXPECT_EQ(want.steps, r.steps);
    }
}

// Break points: the first call, the second, and later ones up to the last.
std::vector<long> break_points(long total) {
    std::vector<long> points = {1, 2, 3, total / 3, total / 2, total - 1, total};
    std::erase_if(points, [&](long k) { return k < 1 || k > total; });
    return points;
}

const page_input break_pages[] = {
    make_page(1920, fill::ascii, colour::plain_0x70, 11),
    make_page(1920, fill::any_byte, colour::per_cell, 12),
    make_page(150, fill::few_letters, colour::per_cell, 13),
    make_page(40, fill::ascii, colour::plain_0x70, 14),
    make_page(300, fill::descending, colour::plain_0x70, 15),
};

TEST_F(partition_sorts, a_break_leaves_the_page_the_routine_had_reached) {
    for (const routine_row& row : routines) {
        for (const page_input& in : break_pages) {
            const long total = run(row, in).steps;
            for (long k : break_points(total)) {
                SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(in.chars.size()) +
                             " cells, break from " + std::to_string(k) + " of " +
                             std::to_string(total));
                expect_as_model(row, in, k);
            }
        }
    }
}

TEST_F(partition_sorts, quicker_quicksort_broken_at_its_last_step_makes_no_insertion_pass) {
    const routine_row& row = routine_named("quicker_quicksort");
    const page_input in = make_page(1920, fill::ascii, colour::plain_0x70, 21);
    const long total = run(row, in).steps;
    const run_result got = run(row, in, total);
    EXPECT_EQ(got.chars, got.chars_at_break);
    EXPECT_NE(first_out_of_order(row.key, cells_of(got.chars, got.attrs)), -1);
}

// The first partition orders cells lo, mid and hi before its first step call,
// so a break at once still leaves those three in order and nothing else moved.
TEST_F(partition_sorts, median_of_3_orders_its_three_cells_before_the_first_break) {
    const routine_row& row = routine_named("median_of_3_quicksort");
    for (int count : {3, 4, 7, 100, 1920}) {
        SCOPED_TRACE(count);
        const page_input in = make_page(count, fill::any_byte, colour::per_cell, 31);
        const run_result got = run(row, in, 1);
        std::vector<std::uint16_t> want = cells_of(in.chars, in.attrs);
        const std::size_t lo = 0;
        const auto hi = static_cast<std::size_t>(count - 1);
        const std::size_t mid = hi / 2;
        std::vector<std::uint16_t> three = {want[lo], want[mid], want[hi]};
        std::sort(three.begin(), three.end(), [](std::uint16_t a, std::uint16_t b) {
            return static_cast<std::int16_t>(a) < static_cast<std::int16_t>(b);
        });
        want[lo] = three[0];
        want[mid] = three[1];
        want[hi] = three[2];
        EXPECT_EQ(got.chars, chars_of(want));
        EXPECT_EQ(got.attrs, attrs_of(want));
        EXPECT_EQ(got.steps, 1);
    }
}

// After a break, every pending median_of_3_range call of three cells or more
// still orders its three cells: the page differs from the one at the break.
TEST_F(partition_sorts, median_of_3_pending_ranges_still_order_their_cells_after_a_break) {
    const routine_row& row = routine_named("median_of_3_quicksort");
    const page_input in = make_page(1920, fill::any_byte, colour::plain_0x70, 41);
    const long total = run(row, in).steps;
    int changed = 0;
    for (long k : break_points(total)) {
        const run_result got = run(row, in, k);
        if (got.chars != got.chars_at_break) ++changed;
    }
    EXPECT_GT(changed, 0);
}

// Cell 0 holds the one largest key: the first upward scan runs to the end of
// the page, which the test page ends exactly at, and right after the first
// step call cell 0 and the last cell are exchanged.
TEST_F(partition_sorts, quicksort_with_the_largest_key_first_stops_at_the_page_end) {
    const routine_row& row = routine_named("quicksort");
    for (int count : {2, 3, 10, 1920}) {
        SCOPED_TRACE(count);
        // Under the cell key with one attribute, character 0xFF is the largest.
        page_input in = make_page(count, fill::ascii, colour::plain_0x70, 51);
        in.chars[0] = '\xFF';
        const run_result first = run(row, in, 1);
        EXPECT_EQ(first.chars, in.chars);
        EXPECT_EQ(first.attrs, in.attrs);

        page_input exchanged = in;
        const auto last = static_cast<std::size_t>(count - 1);
        std::swap(exchanged.chars[0], exchanged.chars[last]);
        std::swap(exchanged.attrs[0], exchanged.attrs[last]);
        const run_result second = run(row, in, 2);
        EXPECT_EQ(second.chars, exchanged.chars);
        EXPECT_EQ(second.attrs, exchanged.attrs);
    }
}

// Cell keys 0, 1, 2, ... (attributes 0 to 7 above the characters): every
// partition splits off one cell, so the recursion goes one level deeper per
// cell, 1920 levels in all.
TEST_F(partition_sorts, quicksorts_recurse_once_per_cell_on_strictly_ordered_pages) {
    page_input ascending;
    for (int i = 0; i < 1920; ++i) {
        ascending.chars.push_back(static_cast<char>(i % 256));
        ascending.attrs.push_back(static_cast<char>(i / 256));
    }
    const page_input descending{std::string(ascending.chars.rbegin(), ascending.chars.rend()),
                                std::string(ascending.attrs.rbegin(), ascending.attrs.rend())};
    for (const char* name : {"quicksort", "median_of_3_quicksort"}) {
        for (const page_input* in : {&std::as_const(ascending), &descending}) {
            SCOPED_TRACE(std::string(name) + (in == &ascending ? ", ascending" : ", descending"));
            const run_result got = run(routine_named(name), *in);
            EXPECT_TRUE(got.chars == ascending.chars && got.attrs == ascending.attrs);
            expect_as_model(routine_named(name), *in, 0);
        }
    }
    // On a page already in order each partition only exchanges cell lo with
    // itself, after its one step call.
    EXPECT_EQ(run(routine_named("quicksort"), ascending).steps, 1919);
}

// One partition per bit, each a single self-exchange and its step call.
TEST_F(partition_sorts, radix_exchange_on_one_repeated_character_calls_step_seven_times) {
    const routine_row& row = routine_named("radix_exchange");
    for (char c : {'A', '\x00', '\x7F', '\xC5'}) {
        for (int count : {2, 3, 1920}) {
            SCOPED_TRACE(std::to_string(static_cast<std::uint8_t>(c)) + ", count " +
                         std::to_string(count));
            const run_result got =
                run(row, uniform(std::string(static_cast<std::size_t>(count), c)));
            EXPECT_EQ(got.steps, 7);
        }
    }
}

}  // namespace
}  // namespace ravelbox
