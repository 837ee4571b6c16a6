// The fourteen sort routines the user can pick, one row each. The row number
// is the algorithm index, which is also the algorithm menu's item. Every
// routine is written once, as a template over a page view (sorts/page_view.h);
// a row holds it on the screen, on a plain byte array and on the lab's
// observed page (sorts/observed_view.h).
#pragma once

#include <cstdint>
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
    bits_6_to_0,  // of the character byte; bit 7 is never tested
    cell,         // the whole cell, signed 16-bit
    character,    // the character byte, signed 8-bit
    none,         // the routine orders nothing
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
};

constexpr std::uint8_t algorithm_count = 14;
extern const algorithm_row algorithm_table[algorithm_count];

// The row whose menu name or code name is `name`; nullptr when there is none.
const algorithm_row* find_algorithm(std::string_view name);

// The menu's columns, taken from the rows.
extern const char* const* const algorithm_names;
extern const char* const* const algorithm_help;
extern const std::uint8_t* const algorithm_colors;

}  // namespace ravelbox
