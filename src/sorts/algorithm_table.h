// The sort routines the user can pick, one row each. The row number
// is the algorithm index, which is also the algorithm menu's item. Every
// routine is written once, as a template over a page view (sorts/page_view.h);
// a row holds it on the screen, on a plain byte array and on the lab's
// observed page (sorts/observed_view.h).
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "sorts/observed_view.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// A routine on a plain byte array (character byte, attribute byte per cell)
// with no checkpoints: the limit the benchmarks compare a real run with.
using plain_routine = void (*)(std::uint8_t* bytes, std::int16_t count);

// The same routine on a page whose every operation an observer sees.
using observed_routine = void (*)(observed_view page, std::int16_t count, std::int16_t slow);

// The key a routine orders the page by.
enum class sort_key : std::uint8_t {
    bits_6_to_0,         // of the character byte; bit 7 is never tested
    cell,                // the whole cell, signed 16-bit
    character,           // the character byte, signed 8-bit
    unsigned_character,  // the character byte, 0 to 255: a routine file's, none of the fourteen
    none,                // the routine orders nothing
};

// How a routine moves characters about the page; a set, as a routine may
// use more than one way.
enum class moves_by : std::uint8_t {
    nothing = 0,
    exchanges = 1,   // the view's exchange primitives (swap_chars, swap_read_chars, swap_cells)
    shifts = 2,      // a character held aside while others move one place along
    own_stores = 4,  // exchanges the routine makes with two stores of its own
};
constexpr moves_by operator|(moves_by a, moves_by b) {
    return static_cast<moves_by>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool moves_some_by(moves_by set, moves_by way) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(way)) != 0;
}

// What the routine does after the checkpoint at which it sees the break.
enum class after_break : std::uint8_t {
    stops,           // that checkpoint is its last and nothing moves after it
    unwinds,         // calls still open each meet a checkpoint; nothing moves
    unwinds_moving,  // ranges still pending move cells before their checkpoint
};

struct algorithm_row {
    const char* name;  // in the algorithm menu and on the status line
    const char* help;  // on the help line while the item is highlighted
    std::uint8_t color;
    sort_routine routine;  // on the page, with its checkpoints
    plain_routine plain;
    const char* code_name;  // the routine's name in the code
    observed_routine observed;
    sort_key key;
    moves_by moves;
    // A break can leave one character held aside, its cell's neighbour then
    // standing in two cells.
    bool holds_a_character;
    after_break on_break;
    // The text of a routine made outside this table (a user's own file,
    // named by code_name), shown by the lab beside its run; the fourteen's
    // headers are built into the lab.
    const char* source_text = nullptr;
};

constexpr std::uint8_t algorithm_count = 14;
extern const algorithm_row algorithm_table[algorithm_count];

// The number of routines in words, for the texts that say it.
constexpr const char* number_words[] = {
    "no",       "one",     "two",     "three",     "four",     "five",     "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
static_assert(algorithm_count < std::size(number_words), "a word for the number of routines");
constexpr const char* algorithm_count_word = number_words[algorithm_count];

// The row whose menu name or code name is `name`; nullptr when there is none.
const algorithm_row* find_algorithm(std::string_view name);

// The menu's columns, taken from the rows.
extern const char* const* const algorithm_names;
extern const char* const* const algorithm_help;
extern const std::uint8_t* const algorithm_colors;

}  // namespace ravelbox
