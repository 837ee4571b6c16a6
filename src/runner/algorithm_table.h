// The fourteen sort routines the user can pick: parallel constant columns
// indexed by the algorithm index, which is also the algorithm menu's item.
#pragma once

#include <cstdint>

#include "runner/sort_contract.h"

namespace ravelbox {

constexpr std::uint8_t algorithm_count = 14;

extern const char* const algorithm_names[algorithm_count];
extern const char* const algorithm_help[algorithm_count];
extern const std::uint8_t algorithm_colors[algorithm_count];
extern const sort_routine algorithm_routines[algorithm_count];

}  // namespace ravelbox
