#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Gapped straight insertion with the fixed gaps 8, 4, 2, 1, shifting
// characters. The checkpoint comes before each shift, while a character is
// held aside; a break leaves it unstored.
template <page_view View>
void shell_sort_1(View page, std::int16_t count, std::int16_t slow) {
    // int indexes (speed rules, sorts/sort_contract.h): i runs from a gap up
    // to the page's last cell, d down to at least one gap below 0.
    for (int h = 8; h >= 1; h = h / 2) {
        for (int i = h; i <= count - 1; ++i) {
            const std::uint8_t x = page.chr(i);
            const auto x_key = page.key_of(x);
            // The cell that the next shift, or x at the end, is stored into:
            // always d + h, kept as its own index so that the inner loop
            // carries no addition for it.
            int hole = i;
            int d = i - h;
            // Each character read once (speed rules, sorts/sort_contract.h).
            std::uint8_t y = page.chr(d);
            while (page.key_of(y) > x_key) {
                if (page.step(slow) == 1) return;
                page.set_chr(hole, y);
                hole = d;
                d -= h;
                if (d < 0) break;
                y = page.chr(d);
            }
            // Made even when nothing moved: then it puts cell i back into itself.
            page.set_chr(hole, x);
        }
    }
}

}  // namespace ravelbox
