// Radix exchange: splits the page on bit 6 of the character, each part on
// bit 5, and so on down to bit 0, exchanging from both ends of a range towards
// its middle. Cells are numbered 1..count here (cell k is page cell k - 1);
// bit 7 is never tested. Only character bytes move, by the routine's own
// stores, with a step call after every exchange.
#pragma once

#include <cstdint>

#include "sorts/numbered_from_1.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

template <page_view View>
void radix_exchange_range(View page, std::int16_t l, std::int16_t r, std::int16_t b,
                          std::int16_t slow) {
    const auto range = page.open_range();
    if (r <= l || b < 0) return;
    const numbered_from_1<View> cells{page};
    const auto mask = static_cast<std::uint8_t>(1 << b);
    auto bit_set = [&](std::int16_t k) { return (cells.chr(k) & mask) != 0; };
    std::int16_t i = l;
    std::int16_t j = r;
    for (;;) {
        while (!bit_set(i) && i < j) ++i;
        while (bit_set(j) && i < j) --j;
        // Also when i = j: the closing pass of every partition is this
        // exchange of a cell with itself, and its checkpoint.
        cells.exchange(i, j);
        if (page.step(slow) == 1) return;
        if (j <= i) break;
    }
    // No cell with the bit set: the whole range is the lower part.
    if (!bit_set(r)) ++j;
    const auto next_bit = i16(b - 1);
    radix_exchange_range(page, l, i16(j - 1), next_bit, slow);
    radix_exchange_range(page, j, r, next_bit, slow);
}

template <page_view View>
void radix_exchange(View page, std::int16_t count, std::int16_t slow) {
    radix_exchange_range(page, 1, count, 6, slow);
}

}  // namespace ravelbox
