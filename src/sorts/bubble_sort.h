#pragma once

#include <cstdint>

#include "sorts/signed_index.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// Full passes over the whole range until one makes no exchange; the range is
// never shortened. The checkpoint follows each exchange.
template <class View>
void bubble_sort(View page, std::int16_t count, std::int16_t slow) {
    std::uint8_t exchanged = 0;
    do {
        exchanged = 0;
        for (std::int16_t k = 0; k <= count - 2; k = i16(k + 1)) {
            if (page.char_key(k + 1) < page.char_key(k)) {
                page.swap_chars(cell_offset(k), cell_offset(k + 1));
                if (page.step(slow) == 1) return;
                exchanged = 1;
            }
        }
    } while (exchanged != 0);
}

}  // namespace ravelbox
