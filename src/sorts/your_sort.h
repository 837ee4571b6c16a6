#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// The empty slot of the collection: it leaves the page as filled.
template <page_view View>
void your_sort(View, std::int16_t, std::int16_t) {}

}  // namespace ravelbox
