#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Full passes over the whole range until one makes no exchange; the range is
// never shortened. The checkpoint follows each exchange.
template <page_view View>
void bubble_sort(View page, std::int16_t count, std::int16_t slow) {
    std::uint8_t exchanged = 0;
    do {
        exchanged = 0;
        // The character of cell k is the one compared last, or the one just
        // stored there: it is known without reading the cell again. An int
        // index (speed rules, sorts/sort_contract.h): it runs from 0 up.
        std::uint8_t low = count >= 2 ? page.chr(0) : 0;
        for (int k = 0; k <= count - 2; ++k) {
            const std::uint8_t high = page.chr(k + 1);
            if (page.key_of(high) < page.key_of(low)) {
                page.swap_read_chars(k, k + 1, low, high);
                if (page.step(slow) == 1) return;
                exchanged = 1;
            } else {
                low = high;
            }
        }
    } while (exchanged != 0);
}

}  // namespace ravelbox
