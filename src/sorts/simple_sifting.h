#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Straight insertion by shifting characters. The checkpoint comes before a
// cell is taken, so no character is ever held aside across it.
template <page_view View>
void simple_sifting(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t i = 1; i <= count - 1; i = i16(i + 1)) {
        if (page.step(slow) == 1) return;
        const std::uint8_t x = page.chr(i);
        const auto x_key = page.key_of(x);
        // Each character read once, and an int index, which runs down to -1
        // at the least (speed rules, sorts/sort_contract.h).
        int j = i - 1;
        std::uint8_t y = page.chr(j);
        while (page.key_of(y) > x_key) {
            page.set_chr(j + 1, y);
            if (--j < 0) break;
            y = page.chr(j);
        }
        // Made even when nothing moved: then it rewrites cell i with itself.
        page.set_chr(j + 1, x);
    }
}

}  // namespace ravelbox
