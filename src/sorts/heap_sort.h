#pragma once

#include <cstdint>

#include "sorts/numbered_from_1.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// One cycle per checkpoint, building (l from n/2 down to 1) and then
// selecting; no character is held aside at a checkpoint.
template <page_view View>
void heap_sort(View page, std::int16_t count, std::int16_t slow) {
    // With fewer than two cells the page is in order, and the selection cycle
    // would reach position 0, a cell before the page.
    if (count < 2) return;
    const numbered_from_1<View> a{page};  // heap position p is cell p - 1
    std::int16_t r = count;
    std::int16_t l = i16(count / 2 + 1);
    for (;;) {
        if (page.step(slow) == 1) return;
        std::uint8_t x = 0;
        if (l > 1) {
            l = i16(l - 1);
            x = a.chr(l);
        } else {
            x = a.chr(r);
            a.set_chr(r, a.chr(1));
            r = i16(r - 1);
            if (r == 1) {
                a.set_chr(1, x);
                return;
            }
        }
        const auto x_key = page.key_of(x);
        std::int16_t i = l;
        std::int16_t j = i16(2 * l);
        while (j <= r) {
            if (j < r && read_in_order{a.key(j), a.key(i16(j + 1))}.less()) j = i16(j + 1);
            if (!(x_key < a.key(j))) break;
            a.set_chr(i, a.chr(j));
            i = j;
            j = i16(2 * j);
        }
        a.set_chr(i, x);
    }
}

}  // namespace ravelbox
