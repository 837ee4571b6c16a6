// The eight menus, one table per column of each.
#include "sorts/algorithm_table.h"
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

// As at start: every menu on its first item, the algorithm menu without items
// until start-up fills in the count.
//                               row col width count names             help            colours            current
constexpr menu_record main_start       {0,  0, 22,  7, main_names,       main_help,      main_colors,       0};
constexpr menu_record input_start      {1, 23,  9,  3, input_names,      input_help,     blue_menu_colors,  0};
const menu_record algorithm_start      {3, 23, 22,  0, algorithm_names,  algorithm_help, algorithm_colors,  0};
constexpr menu_record slow_start       {4, 23,  3,  6, slow_names,       no_help,        blue_menu_colors,  0};
constexpr menu_record filter_start     {5, 23, 13,  9, filter_names,     filter_help,    blue_menu_colors,  0};
constexpr menu_record color_start      {6, 23, 12,  2, color_names,      color_help,     blue_menu_colors,  0};
constexpr menu_record text_color_start {6, 36, 14, 16, color_name_table, no_help,        text_color_colors, 0};
constexpr menu_record background_start {7, 36, 14,  8, color_name_table, no_help,        background_colors, 0};
// clang-format on

}  // namespace

menu_record main_menu = main_start;
menu_record input_menu = input_start;
menu_record algorithm_menu = algorithm_start;
menu_record slow_menu = slow_start;
menu_record filter_menu = filter_start;
menu_record color_menu = color_start;
menu_record text_color_menu = text_color_start;
menu_record background_menu = background_start;

void reset_menus() {
    main_menu = main_start;
    input_menu = input_start;
    algorithm_menu = algorithm_start;
    slow_menu = slow_start;
    filter_menu = filter_start;
    color_menu = color_start;
    text_color_menu = text_color_start;
    background_menu = background_start;
}

}  // namespace ravelbox
