#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Gapped straight insertion with the fixed gaps 8, 4, 2, 1, shifting
// characters. The checkpoint comes before each shift, while a character is
// held aside; a break leaves it unstored.
template <page_view View>
void shell_sort_1(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t h = 8; h >= 1; h = i16(h / 2)) {
        for (std::int16_t i = h; i <= count - 1; i = i16(i + 1)) {
            const std::uint8_t x = page.chr(i);
            const auto x_key = page.key_of(x);
            std::int16_t d = i16(i - h);
            // Each character read once (speed rules, sorts/sort_contract.h).
            std::uint8_t y = page.chr(d);
            while (page.key_of(y) > x_key) {
                if (page.step(slow) == 1) return;
                page.set_chr(d + h, y);
                d = i16(d - h);
                if (d < 0) break;
                y = page.chr(d);
            }
            // Made even when nothing moved: then it puts cell i back into itself.
            page.set_chr(d + h, x);
        }
    }
}

}  // namespace ravelbox
