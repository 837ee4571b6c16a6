// The fourteen sort routines the user can pick, one row each. The row number
// is the algorithm index, which is also the algorithm menu's item. Every
// routine is written once, as a template over a page view (sorts/page_view.h);
// a row holds it on the screen and on a plain byte array.
#pragma once

#include <cstdint>
#include <string_view>

#include "sorts/sort_contract.h"

namespace ravelbox {

// A routine on a plain byte array (character byte, attribute byte per cell)
// with no checkpoints: the limit the benchmarks compare a real run with.
using plain_routine = void (*)(std::uint8_t* bytes, std::int16_t count);

struct algorithm_row {
    const char* name;  // in the algorithm menu and on the status line
    const char* help;  // on the help line while the item is highlighted
    std::uint8_t color;
    sort_routine routine;  // on the page, with its checkpoints
    plain_routine plain;
    const char* code_name;  // the routine's name in the code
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
