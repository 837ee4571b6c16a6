// The eight menus, one table per column of each.
#include "runner/algorithm_table.h"
#include "ui/menu.h"

namespace ravelbox {

namespace {

// clang-format off
const char* const main_names[] = {
    "EXIT", "set input", "perform sort", "choose sort algorithm",
    "slow motion factor", "choose text filter", "choose colors",
};
const char* const main_help[] = {
    "Return to DOS.",
    "Specify source of input for page of text to be sorted.",
    "Perform sort using the parameters shown below.",
    "Pick an algorithm to sort the sample text.",
    "Pick a value to slow the sort for closer scrutiny.",
    "Select a filter to eliminate unwanted characters in sample text.",
    "Choose colors for the page of sample text.",
};
const std::uint8_t main_colors[] = {0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x47};

const char* const input_names[] = {"random chars", "file", "keyboard"};
const char* const input_help[] = {
    "Input will be a page of pseudo-random characters and numbers.",
    "Hit ENTER now, then name a text file for input to sample sort.",
    "Input will be entered from the keyboard.  (Not currently implemented.)",
};
const std::uint8_t blue_menu_colors[16] = {
    0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97,
};

const char* const slow_names[] = {"1", "2", "4", "8", "16", "32"};
const char* const no_help[16] = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

const char* const filter_names[] = {
    "no filter", "alphanumeric", "alphabetic", "lowercase", "numeric",
    "printable", "printablex", "punctuation", "uppercase",
};
const char* const filter_help[] = {
    "Sample text will not be filtered in any way.",
    "Sample text will contain letters A-Z, a-z, and digits 0-9.",
    "Sample text will contain letters A-Z, a-z.",
    "Sample text will contain letters a-z.",
    "Sample text will contain digits 0-9.",
    "Sample text will contain all printable characters including blank space.",
    "Sample text will contain all printable characters except blank space.",
    "Sample text will contain only punctuation marks.",
    "Sample text will contain letters A-Z.",
};

const char* const color_names[] = {"text chars", "background"};
const char* const color_help[] = {
    "Choose color of sort characters.",
    "Choose color of sort page's background.",
};

const char* const color_name_table[16] = {
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "white",
    "dark gray", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow", "bright white",
};
const std::uint8_t text_color_colors[16] = {
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF0,
    0xF0, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xF0,
};
const std::uint8_t background_colors[8] = {0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x0F};

struct menu_layout {
    std::uint8_t start_row, start_column, item_width, item_count;
    const char* const* names;
    const char* const* help;
    const std::uint8_t* colors;
};

//                                row col width count names             help             colours
constexpr menu_layout main_layout       {0,  0, 22,  7, main_names,       main_help,       main_colors};
constexpr menu_layout input_layout      {1, 23,  9,  3, input_names,      input_help,      blue_menu_colors};
constexpr menu_layout algorithm_layout  {3, 23, 22,  0, algorithm_names,  algorithm_help,  algorithm_colors};
constexpr menu_layout slow_layout       {4, 23,  3,  6, slow_names,       no_help,         blue_menu_colors};
constexpr menu_layout filter_layout     {5, 23, 13,  9, filter_names,     filter_help,     blue_menu_colors};
constexpr menu_layout color_layout      {6, 23, 12,  2, color_names,      color_help,      blue_menu_colors};
constexpr menu_layout text_color_layout {6, 36, 14, 16, color_name_table, no_help,         text_color_colors};
constexpr menu_layout background_layout {7, 36, 14,  8, color_name_table, no_help,         background_colors};
// clang-format on

constexpr menu_record record(const menu_layout& l) {
    return {l.start_row, l.start_column, l.item_width, l.item_count, l.names, l.help, l.colors, 0};
}

}  // namespace

menu_record main_menu = record(main_layout);
menu_record input_menu = record(input_layout);
menu_record algorithm_menu = record(algorithm_layout);
menu_record slow_menu = record(slow_layout);
menu_record filter_menu = record(filter_layout);
menu_record color_menu = record(color_layout);
menu_record text_color_menu = record(text_color_layout);
menu_record background_menu = record(background_layout);

void reset_menus() {
    main_menu = record(main_layout);
    input_menu = record(input_layout);
    algorithm_menu = record(algorithm_layout);
    slow_menu = record(slow_layout);
    filter_menu = record(filter_layout);
    color_menu = record(color_layout);
    text_color_menu = record(text_color_layout);
    background_menu = record(background_layout);
}

}  // namespace ravelbox
