// Text filters and the character classes they are made of (the C locale's
// classes, one entry per byte value).
#pragma once

#include <array>
#include <cstdint>

namespace ravelbox {

namespace char_class {
constexpr std::uint8_t upper = 0x01;        // A-Z
constexpr std::uint8_t lower = 0x02;        // a-z
constexpr std::uint8_t digit = 0x04;        // 0-9
constexpr std::uint8_t space = 0x08;        // 0x09-0x0D, 0x20
constexpr std::uint8_t punctuation = 0x10;  // printing, not alphanumeric, not blank
constexpr std::uint8_t control = 0x20;      // 0x00-0x1F, 0x7F
constexpr std::uint8_t blank = 0x40;        // 0x20
constexpr std::uint8_t hex_digit = 0x80;    // 0-9, A-F, a-f
}  // namespace char_class

// Bytes 0x80 to 0xFF belong to no class.
extern const std::array<std::uint8_t, 256> char_class_table;

// The filter menu's items, in its order; `none` admits every byte value.
enum class text_filter : std::int16_t {
    none,
    alphanumeric,
    alphabetic,
    lowercase,
    numeric,
    printable,
    printablex,  // printable but the blank
    punctuation,
    uppercase,
};
constexpr int filter_count = 9;
extern const std::uint8_t filter_masks[filter_count];

// Nonzero when `filter` admits byte value c. `none`, and any number that is
// not a filter, admits everything: no filter can leave nothing to admit.
int passes_filter(int c, text_filter filter);

}  // namespace ravelbox
