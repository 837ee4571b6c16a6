// The user's choices of how a run looks and how slowly it goes, one row per
// choice: the slow motion labels and their pause, the page's colours and the
// attribute a page starts in. The menus, the status line and the lab take their
// names, labels and pauses from these rows.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace ravelbox {

struct slow_motion_row {
    const char* label;    // the slow motion menu's item; the lab's --slow
    std::int16_t factor;  // a routine's `slow`: each checkpoint pauses `factor` ms
};

inline constexpr slow_motion_row slow_motion_table[] = {
    {"1",  0 },
    {"2",  1 },
    {"4",  2 },
    {"8",  4 },
    {"16", 8 },
    {"32", 16},
};
inline constexpr int slow_motion_count = static_cast<int>(std::size(slow_motion_table));

// The row of a label ("8"), or of a factor; nullptr when no row has it.
constexpr const slow_motion_row* find_slow_motion(std::string_view label) {
    for (const slow_motion_row& row : slow_motion_table)
        if (label == row.label) return &row;
    return nullptr;
}
constexpr const slow_motion_row* slow_motion_of_factor(std::int16_t factor) {
    for (const slow_motion_row& row : slow_motion_table)
        if (row.factor == factor) return &row;
    return nullptr;
}

struct colour_row {
    const char* name;              // in the text and background colour menus
    std::uint8_t text_item;        // the attribute of its item in the text colour menu
    std::uint8_t background_item;  // in the background colour menu; 0: no background colour
};

// The colour number is the row number: the low nibble of an attribute for
// the text, the high one for the background. A background has three bits (the
// fourth is blink), so only the first eight colours are backgrounds. An item
// that would vanish on the menu's own colour is shown in black or white.
// clang-format off
inline constexpr colour_row colour_table[] = {
    {"black",         0xF0, 0x0F},
    {"blue",          0xF1, 0x1F},
    {"green",         0xF2, 0x2F},
    {"cyan",          0xF3, 0x3F},
    {"red",           0xF4, 0x4F},
    {"magenta",       0xF5, 0x5F},
    {"brown",         0xF6, 0x6F},
    {"white",         0xF0, 0x0F},
    {"dark gray",     0xF0, 0   },
    {"light blue",    0xF9, 0   },
    {"light green",   0xFA, 0   },
    {"light cyan",    0xFB, 0   },
    {"light red",     0xFC, 0   },
    {"light magenta", 0xFD, 0   },
    {"yellow",        0xFE, 0   },
    {"bright white",  0xF0, 0   },
};
// clang-format on
inline constexpr int colour_count = static_cast<int>(std::size(colour_table));

// The background colours come first and without a gap.
constexpr int count_background_colours() {
    int n = 0;
    while (n < colour_count && colour_table[n].background_item != 0) ++n;
    return n;
}
inline constexpr int background_colour_count = count_background_colours();

// Every page starts black on white (colour 7, the PC's light gray).
inline constexpr std::uint8_t default_page_attribute = 0x70;

// The checks the tables must pass to build: every row whole, the labels
// distinct and in the order of their pauses, the colours one per nibble value.
constexpr bool slow_motion_rows_whole(const slow_motion_row* rows, int count) {
    for (int i = 0; i < count; ++i) {
        if (rows[i].label == nullptr || rows[i].label[0] == '\0') return false;
        if (i > 0 && rows[i].factor <= rows[i - 1].factor) return false;
    }
    return count > 0 && rows[0].factor == 0;
}
constexpr bool colour_rows_whole(const colour_row* rows, int count) {
    for (int i = 0; i < count; ++i)
        if (rows[i].name == nullptr || rows[i].text_item == 0) return false;
    return count == 16;
}
static_assert(slow_motion_rows_whole(slow_motion_table, slow_motion_count));
static_assert(colour_rows_whole(colour_table, colour_count));
static_assert(background_colour_count == 8, "three bits of background");
static_assert(slow_motion_count <= 16 && colour_count <= 16, "a menu shows at most 16 items");

}  // namespace ravelbox
