/*
 * A byte is tested by its class bits: the table gives each byte value a mask, a filter's row holds
 * the mask it admits, and one bit in common lets the byte through. Rows are picked by the enum's
 * value, which relies on the header's build-time check that they stand in the enum's order.
 */
#include "page/text_filter.h"

namespace ravelbox {

namespace {
constexpr std::uint8_t U = char_class::upper;
constexpr std::uint8_t L = char_class::lower;
constexpr std::uint8_t D = char_class::digit;
constexpr std::uint8_t S = char_class::space;
constexpr std::uint8_t P = char_class::punctuation;
constexpr std::uint8_t C = char_class::control;
constexpr std::uint8_t B = char_class::blank;
constexpr std::uint8_t X = char_class::hex_digit;
}  // namespace

// clang-format off
// Only the first 128 entries are spelled out; 0x80 to 0xFF stay 0.
const std::array<std::uint8_t, 256> char_class_table = {
    C,   C,   C,   C,   C,   C,   C,   C,   // 00-07
    C,   S|C, S|C, S|C, S|C, S|C, C,   C,   // 08-0F
    C,   C,   C,   C,   C,   C,   C,   C,   // 10-17
    C,   C,   C,   C,   C,   C,   C,   C,   // 18-1F
    S|B, P,   P,   P,   P,   P,   P,   P,   // 20-27
    P,   P,   P,   P,   P,   P,   P,   P,   // 28-2F
    D|X, D|X, D|X, D|X, D|X, D|X, D|X, D|X, // 30-37
    D|X, D|X, P,   P,   P,   P,   P,   P,   // 38-3F
    P,   U|X, U|X, U|X, U|X, U|X, U|X, U,   // 40-47
    U,   U,   U,   U,   U,   U,   U,   U,   // 48-4F
    U,   U,   U,   U,   U,   U,   U,   U,   // 50-57
    U,   U,   U,   P,   P,   P,   P,   P,   // 58-5F
    P,   L|X, L|X, L|X, L|X, L|X, L|X, L,   // 60-67
    L,   L,   L,   L,   L,   L,   L,   L,   // 68-6F
    L,   L,   L,   L,   L,   L,   L,   L,   // 70-77
    L,   L,   L,   P,   P,   P,   P,   C,   // 78-7F
};

// clang-format on

int passes_filter(int c, text_filter filter) {
    const int index = static_cast<int>(filter);
    // `none` has an empty mask, which would admit nothing in the test below; the range check also
    // keeps other numbers from indexing outside the table.
    if (index <= 0 || index >= filter_count) return 1;
    // The result is the common bits, not 1: '7' (0x84) under alphanumeric (0x07) gives 4, and a
    // blank (0x48) gives 0.
    return char_class_table[static_cast<std::uint8_t>(c)] & filter_table[index].admits;
}

const filter_row* find_filter_row(std::string_view name) {
    for (const filter_row& row : filter_table)
        if (name == row.name || name == row.code_name) return &row;
    return nullptr;
}

}  // namespace ravelbox
