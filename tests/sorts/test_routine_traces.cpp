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
// Each page is followed by guard cells that the routine is not given: low
// ones catch a scan that runs off the page's end looking for a smaller key,
// high ones a sift that takes a child past the end for the greater.
struct page_maker {
    const char* name;
    std::vector<std::string> (*pages)();
    std::uint8_t (*attribute)(int cell);
    std::uint8_t guard;  // character and attribute of the four guard cells
};

// 300 cells of three characters.
std::vector<std::string> three_characters() {
    std::string chars;
    for (int i = 0; i < 300; ++i)
        chars.push_back(static_cast<char>("bab"[(i * 7 + i / 11) % 3] + (i % 5 == 0)));
    return {chars};
}

// Every page of `length` cells over A, B and C.
std::vector<std::string> every_page(int length) {
    std::vector<std::string> pages;
    int total = 1;
    for (int i = 0; i < length; ++i) total *= 3;
    for (int n = 0; n < total; ++n) {
        std::string chars;
        for (int k = n, i = 0; i < length; ++i, k /= 3)
            chars.push_back(static_cast<char>('A' + k % 3));
        pages.push_back(chars);
    }
    return pages;
}

// 243 pages whose equal keys stand at every pair of places, the ends a
// partition stops at among them.
std::vector<std::string> every_page_of_five() {
    return every_page(5);
}

// The smallest pages, where a routine's first range is too short to split.
std::vector<std::string> every_page_of_one_to_four() {
    std::vector<std::string> pages;
    for (int length = 1; length <= 4; ++length)
        for (std::string& chars : every_page(length)) pages.push_back(std::move(chars));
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
    {"three characters",                three_characters,          one_attribute, 0x00},
    {"every page of five cells",        every_page_of_five,        one_attribute, 0x00},
    {"repeated bytes, tagged cells",    repeated_bytes,            tagged,        0x7F},
    {"every page of one to four cells", every_page_of_one_to_four, one_attribute, 0x7F},
};

// Slow factor 1, so that every checkpoint reaches the headless delay.
trace run_traced(headless_machine& machine, const algorithm_row& row, const page_maker& maker) {
    trace t;
    for (const std::string& chars : maker.pages()) {
        const auto count = static_cast<std::int16_t>(chars.size());
        test_page page(chars + std::string(4, static_cast<char>(maker.guard)), maker.guard);
        for (int i = 0; i < count; ++i) page.set_attribute(i, maker.attribute(i));
        step_watch watch(machine);
        watch.on_step = [&](long) { t.fold(page); };
        row.routine(page.ref(), count, 1);
        t.checkpoints += watch.calls;
        t.fold(page);
    }
    machine.on_delay = nullptr;
    return t;
}

struct pinned_row {
    const char* name;  // the row's menu name, so a row that runs another routine fails
    trace on[4];       // on each page of page_makers, in order
};

// clang-format off
const pinned_row pinned[] = {
    {"radix exchange",        {{0x71ba38b61b88abf6u, 102}, {0x540cc77e99cbbc35u, 2179}, {0xfdb411f22d741ebcu, 414}, {0xdd7c24aeb668732cu, 949}}},
    {"quicksort",             {{0x31a2ca13ac80fc6eu, 966}, {0x12291185c4b15d9fu, 976}, {0xdfae497dea855030u, 372}, {0xfd9281ac30a8de8cu, 292}}},
    {"quicker quicksort",     {{0x4979d10aec40a576u, 92}, {0xc0e92b073847cbbdu, 486}, {0xc5ab287f655b319cu, 60}, {0x4e51a7f2fbd2b115u, 216}}},
    {"median-of-3 quicksort", {{0xa9d7ea1d876871deu, 246}, {0xa644fb18f37e346cu, 895}, {0x5a6d39e5f0b98d0cu, 224}, {0x8803055f67b322dcu, 279}}},
    {"Singleton's algorithm", {{0xc2e868682128c50du, 199}, {0x59a59b4405e633d5u, 729}, {0x3eb2269c03fb9150u, 150}, {0x48cbe0231280df07u, 252}}},
    {"heapsort",              {{0x261ffd90b60cf84du, 449}, {0x4d3622a7e14bc5e5u, 1458}, {0x4765fa3b91fd345du, 299}, {0x3a04c120fe1d9445u, 504}}},
    {"treesort-3",            {{0x60b85feecf1ad797u, 1971}, {0x8c6e3913f16ada6cu, 3456}, {0x9c22624c2227c52cu, 1807}, {0xeb8fc464fc1674f4u, 1028}}},
    {"Shell's sort #1",       {{0xd1ff2e2ef29d8295u, 1594}, {0xb6dd684422f3b114u, 442}, {0xe946961d905f9d7u, 1827}, {0x1d31d390a6becb4du, 136}}},
    {"Shell's sort #2",       {{0xdb1b960737c5f53du, 237}, {0x5eb6a1f826d3bd65u, 514}, {0x7d204084ab83a3bcu, 962}, {0x3a43be219bbc9aedu, 144}}},
    {"simple sifting",        {{0xb5a1490ce8369eb5u, 299}, {0x343f0a2566f7ea8du, 972}, {0xdb8232cd7b50308du, 199}, {0x343fb1d554857035u, 306}}},
    {"straight insertion",    {{0x595588a3f04a3d0du, 299}, {0xdfe18db9fc232f9du, 972}, {0xc4479ff9b25b36cdu, 199}, {0xa948eca8ad5306bdu, 306}}},
    {"shuttle sort",          {{0x7c07a20073cf478du, 12705}, {0x1c869b0de9053d4du, 810}, {0x802c40b3070cb980u, 10224}, {0x799588c9cbe60e7du, 192}}},
    {"bubble sort",           {{0xc88b59a12e7e39edu, 12705}, {0x46171e7e980c185u, 810}, {0xd5e7df6b5ec3cd64u, 10224}, {0x84a1b7a8a9c4d6edu, 192}}},
    {"your sort",             {{0x50422c927456d36u, 0}, {0x6f1a995236a531edu, 0}, {0x2a19571ec3aa63ecu, 0}, {0x4150042ca3f4b8f5u, 0}}},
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
