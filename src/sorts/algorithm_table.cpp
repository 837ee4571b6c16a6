#include "sorts/algorithm_table.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "sorts/bubble_sort.h"
#include "sorts/heap_sort.h"
#include "sorts/median_of_3_quicksort.h"
#ifndef RAVELBOX_NO_SCREEN
#include "sorts/page_view.h"
#endif
#include "sorts/quicker_quicksort.h"
#include "sorts/quicksort.h"
#include "sorts/radix_exchange.h"
#include "sorts/shell_sort_1.h"
#include "sorts/shell_sort_2.h"
#include "sorts/shuttle_sort.h"
#include "sorts/simple_sifting.h"
#include "sorts/singleton_sort.h"
#include "sorts/straight_insertion.h"
#include "sorts/treesort_3.h"
#include "sorts/your_sort.h"

namespace ravelbox {

namespace {

// Short names for the table below, so that the brace group in a row reads as words: how it moves,
// whether it holds a character, what it does on a break.
constexpr moves_by exchanges = moves_by::exchanges;
constexpr moves_by shifts = moves_by::shifts;
constexpr moves_by own_stores = moves_by::own_stores;
constexpr bool holds = true;
constexpr bool holds_none = false;
constexpr after_break stops = after_break::stops;
constexpr after_break unwinds = after_break::unwinds;
constexpr after_break unwinds_moving = after_break::unwinds_moving;

// A routine template as a value that a row instantiates on every view, and
// its name in the code.
// clang-format off
#define ROUTINE(name) \
    #name, [](auto page, std::int16_t count, std::int16_t slow) { name(page, count, slow); }
// clang-format on

constexpr std::uint8_t algorithm_color = 0x97;

// How a row's routine moves the page, and what it leaves at a break.
struct row_moves {
    // A set, not a single choice: exchanges | shifts is 1 | 2 = 3, and moves_some_by() then finds
    // both ways in it.
    moves_by moves;
    bool holds_a_character;
    // Describes what the routine does; it does not control it. It has to be kept in agreement when
    // a routine's checkpoints change.
    after_break on_break;
};

template <class Sort>
constexpr algorithm_row row(const char* name, sort_key key, row_moves how, const char* help,
                            const char* code_name, Sort) {
    return {name,
            help,
            algorithm_color,
#ifndef RAVELBOX_NO_SCREEN
            [](page_ref page, std::int16_t count, std::int16_t slow) {
                on_screen(Sort{}, page, count, slow);
            },
            [](std::uint8_t* bytes, std::int16_t count) { Sort{}(plain_view{bytes}, count, 0); },
#else
            // A build without the PC (the lesson page's own) runs the
            // routines on the observed page alone.
            nullptr, nullptr,
#endif
            code_name,
            [](observed_view page, std::int16_t count, std::int16_t slow) {
                Sort{}(page, count, slow);
            },
            key,
            how.moves,
            how.holds_a_character,
            how.on_break};
}

}  // namespace

// clang-format off
constexpr algorithm_row algorithm_table[algorithm_count] = {
    row("radix exchange", sort_key::bits_6_to_0, {own_stores, holds_none, unwinds_moving},
        "Sort on bits in keys.  R. Sedgewick, \"Algorithms\", page 117.",
        ROUTINE(radix_exchange)),
    row("quicksort", sort_key::cell, {exchanges, holds_none, unwinds},
        "C. A. R. Hoare, 1961.  H. Lorin, \"Sorting and Sort Systems\", page A-11.",
        ROUTINE(quicksort)),
    row("quicker quicksort", sort_key::character, {exchanges | shifts, holds_none, stops},
        "R. S. Scowen, 1965.  H. Lorin, \"Sorting and Sort Systems\", page A-38.",
        ROUTINE(quicker_quicksort)),
    row("median-of-3 quicksort", sort_key::cell, {exchanges, holds_none, unwinds_moving},
        "Variant of QUICKSORT.  R. Sedgewick, \"Quicksort\", page 206, program 8.1.",
        ROUTINE(median_of_3_quicksort)),
    row("Singleton's algorithm", sort_key::character, {own_stores, holds_none, stops},
        "R. C. Singleton, 1968.  H. Lorin, \"Sorting and Sort Systems\", page A-42.",
        ROUTINE(singleton_sort)),
    row("heapsort", sort_key::character, {shifts, holds_none, stops},
        "J. W. J. Williams, 1964.  Knuth, \"Art of Computer Programming\" III, p. 145.",
        ROUTINE(heap_sort)),
    row("treesort-3", sort_key::character, {shifts | exchanges, holds, unwinds},
        "R. W. Floyd, 1964.  H. Lorin, \"Sorting and Sort Systems\", page A-28.",
        ROUTINE(treesort_3)),
    row("Shell's sort #1", sort_key::character, {shifts, holds, stops},
        "D. L. Shell, 1959.  Knuth, \"Art of Computer Programming\" III, p. 84.",
        ROUTINE(shell_sort_1)),
    row("Shell's sort #2", sort_key::character, {own_stores, holds_none, stops},
        "J. Boothroyd, 1963.  H. Lorin, \"Sorting and Sort Systems\", page A-22.",
        ROUTINE(shell_sort_2)),
    row("simple sifting", sort_key::character, {shifts, holds_none, stops},
        "SIMPLE SIFTING algorithm, provenance uncertain.",
        ROUTINE(simple_sifting)),
    row("straight insertion", sort_key::character, {exchanges, holds_none, stops},
        "STRAIGHT INSERTION SORT.  Knuth, \"Art of Computer Programming\" III, p. 80.",
        ROUTINE(straight_insertion)),
    row("shuttle sort", sort_key::character, {exchanges, holds_none, stops},
        "C. J. Shaw, T. N. Trimble, 1963.  Lorin, \"Sorting and Sort Systems\", p. A-20.",
        ROUTINE(shuttle_sort)),
    row("bubble sort", sort_key::character, {exchanges, holds_none, stops},
        "BUBBLE SORT.  The algorithm we all rewrite at least twice a year.",
        ROUTINE(bubble_sort)),
    row("your sort", sort_key::none, {moves_by::nothing, holds_none, stops},
        "I know your sort.",
        ROUTINE(your_sort)),
};
// clang-format on
static_assert(std::string_view(algorithm_table[algorithm_count - 1].code_name).size() > 0,
              "a row for every routine");

namespace {

// Copies one field of every row into an array of its own, in row order. The field is chosen by a
// pointer to member, from which T is deduced: &algorithm_row::color gives an array of
// std::uint8_t, &algorithm_row::name one of const char*.
template <class T>
constexpr std::array<T, algorithm_count> column(T algorithm_row::*field) {
    std::array<T, algorithm_count> out{};
    for (std::size_t i = 0; i < algorithm_count; ++i) out[i] = algorithm_table[i].*field;
    return out;
}

// These arrays have to be objects with static storage, since the exported pointers at the end
// refer to their elements for the whole run.
constexpr auto name_column = column(&algorithm_row::name);
constexpr auto help_column = column(&algorithm_row::help);
constexpr auto color_column = column(&algorithm_row::color);

}  // namespace

// Compares the exact text, case included, with both names of a row and returns the first match:
// "heapsort" and "heap_sort" lead to the same row, "Heapsort" to none. The result points into the
// constant table, so it stays valid and is not to be freed.
const algorithm_row* find_algorithm(std::string_view name) {
    for (const algorithm_row& row : algorithm_table)
        if (name == row.name || name == row.code_name) return &row;
    return nullptr;
}

// Callers see bare pointers without a length; algorithm_count is the bound for an index into any
// of the three.
const char* const* const algorithm_names = name_column.data();
const char* const* const algorithm_help = help_column.data();
const std::uint8_t* const algorithm_colors = color_column.data();

}  // namespace ravelbox
