// Every routine's exact sequence of moves, pinned. A routine that still sorts
// can still be wrong: a comparison made non-strict picks another of two equal
// children, a checkpoint moved by one exchange shows a different page in slow
// motion. So each run folds the page at every checkpoint, and the finished
// page, into one hash, and the table below holds the hash and the checkpoint
// count of each row of the registry on pages made to have many equal keys.
//
// When a routine is changed on purpose, its new figures are in the failure
// message; check the new moves by hand (or against the routine's model in
// test_partition_sorts.cpp) before copying them here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sorts/algorithm_table.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

struct trace {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    long checkpoints = 0;

    void fold(const test_page& page) {
        for (std::size_t i = 0; i < page.byte_count(); ++i) {
            hash ^= page.byte(i);
            hash *= 1099511628211u;
        }
    }
    bool operator==(const trace&) const = default;
};

void PrintTo(const trace& t, std::ostream* os) {
    *os << "{0x" << std::hex << t.hash << std::dec << "u, " << t.checkpoints << "}";
}

// The pages: few distinct keys, so that most comparisons meet equal keys.
struct page_maker {
    const char* name;
    std::vector<std::string> (*pages)();
    std::uint8_t (*attribute)(int cell);
};

// 300 cells of three characters.
std::vector<std::string> three_characters() {
    std::string chars;
    for (int i = 0; i < 300; ++i)
        chars.push_back(static_cast<char>("bab"[(i * 7 + i / 11) % 3] + (i % 5 == 0)));
    return {chars};
}

// Every page of five cells over A, B and C: 243 small pages whose equal keys
// stand at every pair of places, the ends a partition stops at among them.
std::vector<std::string> all_short_pages() {
    std::vector<std::string> pages;
    for (int n = 0; n < 243; ++n) {
        std::string chars;
        for (int k = n, i = 0; i < 5; ++i, k /= 3) chars.push_back(static_cast<char>('A' + k % 3));
        pages.push_back(chars);
    }
    return pages;
}

// 200 cells of any byte value, high bytes among them, with repeats.
std::vector<std::string> repeated_bytes() {
    std::string chars = random_chars(200, 11);
    for (std::size_t i = 0; i < chars.size(); i += 3) chars[i] = chars[i / 2];
    return {chars};
}

// One attribute: equal characters are equal cells too, for the cell key.
std::uint8_t one_attribute(int) {
    return 0x70;
}
// Most cells their own attribute: equal characters differ as cells, and a
// moved attribute shows.
std::uint8_t tagged(int cell) {
    return static_cast<std::uint8_t>(cell % 4 == 0 ? 0x70 : cell * 7 + 3);
}

const page_maker page_makers[] = {
    {"three characters",             three_characters, one_attribute},
    {"every page of five cells",     all_short_pages,  one_attribute},
    {"repeated bytes, tagged cells", repeated_bytes,   tagged       },
};

// Slow factor 1, so that every checkpoint reaches the headless delay.
trace run_traced(headless_machine& machine, const algorithm_row& row, const page_maker& maker) {
    trace t;
    for (const std::string& chars : maker.pages()) {
        test_page page(chars);
        for (int i = 0; i < page.count(); ++i) page.set_attribute(i, maker.attribute(i));
        step_watch watch(machine);
        watch.on_step = [&](long) { t.fold(page); };
        row.routine(page.ref(), page.count(), 1);
        t.checkpoints += watch.calls;
        t.fold(page);
    }
    machine.on_delay = nullptr;
    return t;
}

struct pinned_row {
    const char* name;  // the row's menu name, so a row that runs another routine fails
    trace on[3];       // on each page of page_makers, in order
};

// clang-format off
const pinned_row pinned[] = {
    {"radix exchange",        {{0x2d25486dd298e016u, 102}, {0x5fcf9d77697625b5u, 2179}, {0x9f856f0c633ca6b4u, 414}}},
    {"quicksort",             {{0x9fcb0dca04bc278eu, 966}, {0x6649c1e4f8bc9a1fu, 976}, {0x434bc2702f081238u, 372}}},
    {"quicker quicksort",     {{0x525364163b71b176u, 92}, {0x66fba6a773bdf9ddu, 486}, {0xf2645cb91e32ff24u, 60}}},
    {"median-of-3 quicksort", {{0x24d79c121ae5dcfeu, 246}, {0x4a5c244dbf9f982cu, 895}, {0x270053e88e271cf4u, 224}}},
    {"Singleton's algorithm", {{0x9359d6fe64137e8du, 199}, {0x4674900df96b9755u, 729}, {0x39d5664ac6e55d48u, 150}}},
    {"heapsort",              {{0x7f7d146dd9a2fedu, 449}, {0xdbc2336ec25cd685u, 1458}, {0xb52abef3a74c8b1du, 299}}},
    {"treesort-3",            {{0x2807549fa0b040f7u, 1971}, {0x3bb5d489c4e25fecu, 3456}, {0xb8604ead7185b90cu, 1807}}},
    {"Shell's sort #1",       {{0x61bdf3e5812c23f5u, 1594}, {0xa44e9dd911996d34u, 442}, {0x34a07bba24ba0147u, 1827}}},
    {"Shell's sort #2",       {{0x7f55b473b45bce9du, 237}, {0x63cde73309a62205u, 514}, {0x206728e33c888354u, 962}}},
    {"simple sifting",        {{0x1779e7e6b72a9c75u, 299}, {0xa4a627104e9ac0adu, 972}, {0x212046eb21ae76edu, 199}}},
    {"straight insertion",    {{0x997a86b97b62a9cdu, 299}, {0x13cd4691e33dedbdu, 972}, {0xcc02029f2736b24du, 199}}},
    {"shuttle sort",          {{0x5e364c4da4bb652du, 12705}, {0x8f6bc57e3447baadu, 810}, {0xc3da87245fdcdd68u, 10224}}},
    {"bubble sort",           {{0x12945305bab88b8du, 12705}, {0xec9cbc17eb126b65u, 810}, {0x3b5546747b248cccu, 10224}}},
    {"your sort",             {{0xa25c62ebd3c50276u, 0}, {0x6a95c666b466bd8du, 0}, {0xb6c777cb208ca4f4u, 0}}},
};
// clang-format on

using routine_traces = pc_test;

TEST_F(routine_traces, every_row_makes_its_pinned_moves) {
    ASSERT_EQ(std::size(pinned), std::size_t{algorithm_count});
    for (std::size_t r = 0; r < algorithm_count; ++r) {
        const algorithm_row& row = algorithm_table[r];
        ASSERT_STREQ(row.name, pinned[r].name) << "row " << r;
        for (std::size_t p = 0; p < std::size(page_makers); ++p)
            EXPECT_EQ(run_traced(machine, row, page_makers[p]), pinned[r].on[p])
                << row.name << " on " << page_makers[p].name;
    }
}

}  // namespace
}  // namespace ravelbox
