#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Each new cell is carried leftwards by neighbour exchanges; the checkpoint
// comes before each exchange.
template <page_view View>
void shuttle_sort(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t i = 0; i <= count - 2; i = i16(i + 1)) {
        for (std::int16_t d = i;
             d >= 0 && read_in_order{page.char_key(d + 1), page.char_key(d)}.less();
             d = i16(d - 1)) {
            if (page.step(slow) == 1) return;
            page.swap_chars(cell_offset(d), cell_offset(d + 1));
        }
    }
}

}  // namespace ravelbox
