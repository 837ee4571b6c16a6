// Text filters and the character classes they are made of (the C locale's
// classes, one entry per byte value).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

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
    last = uppercase,
};

// One row per filter, in the enum's order: the filter menu, the status line
// and the lab all take a filter's words from its row.
struct filter_row {
    text_filter filter;
    const char* name;           // in the filter menu; the lab's --filter takes it too
    const char* code_name;      // the enum's name, which the lab's --filter takes as well
    std::uint8_t admits;        // the character classes it admits (0: every byte value)
    const char* help;           // the help line while the item is highlighted
    const char* status_suffix;  // what the status line adds ("" for none)
};

namespace filter_detail {
constexpr std::uint8_t U = char_class::upper;
constexpr std::uint8_t L = char_class::lower;
constexpr std::uint8_t D = char_class::digit;
constexpr std::uint8_t P = char_class::punctuation;
constexpr std::uint8_t B = char_class::blank;
}  // namespace filter_detail

// clang-format off
inline constexpr filter_row filter_table[] = {
    {text_filter::none, "no filter", "none", 0,
     "Sample text will not be filtered in any way.",
     ""},
    {text_filter::alphanumeric, "alphanumeric", "alphanumeric",
     filter_detail::U | filter_detail::L | filter_detail::D,
     "Sample text will contain letters A-Z, a-z, and digits 0-9.",
     "; alphanumeric text"},
    {text_filter::alphabetic, "alphabetic", "alphabetic", filter_detail::U | filter_detail::L,
     "Sample text will contain letters A-Z, a-z.",
     "; alphabetic text"},
    {text_filter::lowercase, "lowercase", "lowercase", filter_detail::L,
     "Sample text will contain letters a-z.",
     "; lowercase text"},
    {text_filter::numeric, "numeric", "numeric", filter_detail::D,
     "Sample text will contain digits 0-9.",
     "; numeric text"},
    {text_filter::printable, "printable", "printable",
     filter_detail::U | filter_detail::L | filter_detail::D | filter_detail::P | filter_detail::B,
     "Sample text will contain all printable characters including blank space.",
     "; all printing chars"},
    {text_filter::printablex, "printablex", "printablex",
     filter_detail::U | filter_detail::L | filter_detail::D | filter_detail::P,
     "Sample text will contain all printable characters except blank space.",
     "; all chars but ' '"},
    {text_filter::punctuation, "punctuation", "punctuation", filter_detail::P,
     "Sample text will contain only punctuation marks.",
     "; punctuation marks"},
    {text_filter::uppercase, "uppercase", "uppercase", filter_detail::U,
     "Sample text will contain letters A-Z.",
     "; uppercase text"},
};
// clang-format on
inline constexpr int filter_count = static_cast<int>(std::size(filter_table));

// What a table of filters must be to build: a row for every filter, in the
// enum's order, every column filled in, and only `none` admitting everything.
constexpr bool filter_rows_whole(const filter_row* rows, int count) {
    if (count != static_cast<int>(text_filter::last) + 1) return false;
    for (int i = 0; i < count; ++i) {
        const filter_row& r = rows[i];
        if (static_cast<int>(r.filter) != i) return false;
        if (r.name == nullptr || r.code_name == nullptr || r.help == nullptr ||
            r.status_suffix == nullptr)
            return false;
        if (r.name[0] == '\0' || r.code_name[0] == '\0' || r.help[0] == '\0') return false;
        if ((r.admits == 0) != (r.filter == text_filter::none)) return false;
        if ((r.status_suffix[0] == '\0') != (r.filter == text_filter::none)) return false;
    }
    return true;
}
static_assert(filter_rows_whole(filter_table, filter_count), "a whole row for every filter");

// The row of a name, the menu's or the code's; nullptr when neither.
const filter_row* find_filter_row(std::string_view name);

// Nonzero when `filter` admits byte value c. `none`, and any number that is
// not a filter, admits everything: no filter can leave nothing to admit.
int passes_filter(int c, text_filter filter);

}  // namespace ravelbox
