#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Gapped insertion by exchanges, the gap halving from half the count down to
// 1. Each comparison is of cell d with the cell h above it, and the chain of
// exchanges runs down from d = i; the checkpoint comes before each exchange.
template <page_view View>
void shell_sort_2(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t h = i16(count / 2); h != 0; h = i16(h / 2)) {
        for (std::int16_t i = 0; i <= count - h - 1; i = i16(i + 1)) {
            for (std::int16_t d = i; d >= 0; d = i16(d - h)) {
                // The two characters read once (speed rules,
                // sorts/sort_contract.h; reading them again costs the loop a
                // third of its time), then stored as swap_chars stores them.
                const std::uint8_t low = page.chr(d);
                const std::uint8_t high = page.chr(d + h);
                if (!(page.key_of(high) < page.key_of(low))) break;
                if (page.step(slow) == 1) return;
                page.set_chr(d, high);
                page.set_chr(d + h, low);
            }
        }
    }
}

}  // namespace ravelbox
