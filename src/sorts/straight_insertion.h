#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Despite the menu's name, a straight selection of the greatest key: each pass
// scans down from m, settles on the lowest-numbered cell holding the greatest
// key, and exchanges it into cell m (with itself if need be).
template <page_view View>
void straight_insertion(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t m = i16(count - 1); m > 0; m = i16(m - 1)) {
        std::int16_t b = m;
        // The greatest key so far is kept at hand rather than read again
        // from cell b at every comparison: the page does not change during
        // the scan, and the read would chain each comparison to the last.
        // The scan runs down to the next key at least as great in a loop of
        // its own, so that a new greatest (which is rare) is a branch, not a
        // conditional move that every comparison would wait on. An int index
        // (speed rules, sorts/sort_contract.h): it runs down to -1 at the least.
        auto greatest = page.char_key(b);
        int s = m;
        for (;;) {
            while (s >= 0) {
                if (page.char_key(s) >= greatest) [[unlikely]]
                    break;
                --s;
            }
            if (s < 0) break;
            b = i16(s);
            greatest = page.char_key(s);
            --s;
        }
        if (page.step(slow) == 1) return;
        page.swap_chars(cell_offset(b), cell_offset(m));
    }
}

}  // namespace ravelbox
