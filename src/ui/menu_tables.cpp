// The eight menus, one table per column of each; the columns of the slow
// motion, filter and colour menus are taken from the rows of their choices.
#include <array>
#include <cstddef>
#include <iterator>

#include "page/page_choices.h"
#include "page/text_filter.h"
#include "sorts/algorithm_table.h"
#include "ui/menu.h"

namespace ravelbox {

namespace {

// Lifts one member out of each row into an array of its own, in row order, so item i of the menu
// is row i of the table. The result has to be kept in a constant at namespace scope, because the
// menu records store bare pointers to its data.
template <class Row, std::size_t N, class T>
constexpr std::array<T, N> column(const Row (&rows)[N], T Row::*field) {
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = rows[i].*field;
    return out;
}

template <std::size_t N, class T>
constexpr std::array<T, N> every(T value) {
    std::array<T, N> out{};
    for (T& v : out) v = value;
    return out;
}

// The item count of a menu whose columns are `names`, `help` and `colours`:
// each at least as long as the names.
template <class Names, class Help, class Colours>
constexpr std::uint8_t items(const Names& names, const Help& help, const Colours& colours) {
    // The names decide the count, and a longer column is allowed: 3 input names, 3 help texts and
    // 16 colours give 3. In a constexpr record a short column reaches the throw, which is no
    // constant expression, so the build stops there instead of the menu reading past a column's
    // end.
    return std::size(names) <= std::size(help) && std::size(names) <= std::size(colours)
               ? static_cast<std::uint8_t>(std::size(names))
               : throw "a column shorter than the names";
}

// An attribute byte as put_text splits it: background in the high four bits, text in the low four,
// so 0x47 is text 7 on background 4. In 0x97 the background is 9, of which the library keeps the
// low three bits, 1.
constexpr std::uint8_t menu_color = 0x47;
constexpr std::uint8_t blue_menu_color = 0x97;
// Length of the columns that several menus share. A menu that takes its count from items() and
// uses one of them can have at most 16 names.
constexpr std::size_t most_items = 16;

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
static_assert(std::size(main_names) == std::size(main_help));
constexpr auto main_colors = every<std::size(main_names)>(menu_color);

// The order is part of the meaning, since a choice is known by its position: item 1 leads to the
// file name prompt and item 2 to keyboard input.
const char* const input_names[] = {"random chars", "file", "keyboard"};
const char* const input_help[] = {
    "Input will be a page of pseudo-random characters and numbers.",
    "Hit ENTER now, then name a text file for input to sample sort.",
    "Input will be entered from the keyboard.  (Not currently implemented.)",
};
static_assert(std::size(input_names) == std::size(input_help));
constexpr auto blue_menu_colors = every<most_items>(blue_menu_color);
constexpr auto no_help = every<most_items, const char*>("");

// The labels, not the factors, are what the user picks from: label 32 belongs to factor 16.
constexpr auto slow_names = column(slow_motion_table, &slow_motion_row::label);

constexpr auto filter_names = column(filter_table, &filter_row::name);
constexpr auto filter_help = column(filter_table, &filter_row::help);

const char* const color_names[] = {"text chars", "background"};
const char* const color_help[] = {
    "Choose color of sort characters.",
    "Choose color of sort page's background.",
};
static_assert(std::size(color_names) == std::size(color_help));

// Serves both colour menus, so a given item number means the same colour name in either; their
// colour columns differ.
constexpr auto color_name_table = column(colour_table, &colour_row::name);
constexpr auto text_color_colors = column(colour_table, &colour_row::text_item);
constexpr auto background_colors = column(colour_table, &colour_row::background_item);

// As at start: every menu on its first item, the algorithm menu without items
// until start-up fills in the count.
//                               row col width count                                                          names                    help                colours                   current
constexpr menu_record main_start       {0,  0, 22, items(main_names, main_help, main_colors),                 main_names,              main_help,          main_colors.data(),       0};
constexpr menu_record input_start      {1, 23,  9, items(input_names, input_help, blue_menu_colors),          input_names,             input_help,         blue_menu_colors.data(),  0};
// The count of 0 comes back with reset_menus, so it has to be filled in again after a reset before
// this menu can offer anything.
const menu_record algorithm_start      {3, 23, 22, 0,                                                          algorithm_names,         algorithm_help,     algorithm_colors,         0};
constexpr menu_record slow_start       {4, 23,  3, items(slow_names, no_help, blue_menu_colors),              slow_names.data(),       no_help.data(),     blue_menu_colors.data(),  0};
constexpr menu_record filter_start     {5, 23, 13, items(filter_names, filter_help, blue_menu_colors),        filter_names.data(),     filter_help.data(), blue_menu_colors.data(),  0};
constexpr menu_record color_start      {6, 23, 12, items(color_names, color_help, blue_menu_colors),          color_names,             color_help,         blue_menu_colors.data(),  0};
constexpr menu_record text_color_start {6, 36, 14, items(color_name_table, no_help, text_color_colors),       color_name_table.data(), no_help.data(),     text_color_colors.data(), 0};
// The count is given by itself, not taken from the names, so this menu may offer just the leading
// rows of the table it shares with the text colours. items() does not check it.
constexpr menu_record background_start {7, 36, 14, background_colour_count,                                   color_name_table.data(), no_help.data(),     background_colors.data(), 0};
// clang-format on

}  // namespace

// Filled by position, so the order must be that of the members of menu_state. They all have one
// type, and the compiler would accept two menus swapped.
static menu_state menus_at_start() {
    return {main_start,   input_start, algorithm_start,  slow_start,
            filter_start, color_start, text_color_start, background_start};
}

menu_state menus = menus_at_start();

// Assigns into the same object, so the references in the header and any address taken of a menu
// stay valid.
void reset_menus() {
    menus = menus_at_start();
}

}  // namespace ravelbox
