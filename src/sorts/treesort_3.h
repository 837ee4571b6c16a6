#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Sifts the character of cell p down the heap whose nodes below `limit` have
// children (cells 2p and 2p + 1; cell 0 stands above cell 1). A checkpoint at
// every level; on a break the held character is not stored back. Returns true
// when it ended on a break. A right child past the page's last cell (only an
// odd count meets one) is not considered.
template <page_view View>
bool tree_sift(View page, std::int16_t p, std::int16_t limit, std::int16_t count,
               std::int16_t slow) {
    const std::uint8_t x = page.chr(p);
    const auto x_key = page.key_of(x);
    for (;;) {
        if (page.step(slow) == 1) return true;
        std::int16_t k = i16(2 * p);
        if (k >= limit) break;
        // Each child read once (speed rules, sorts/sort_contract.h).
        std::uint8_t y = page.chr(k);
        if (k + 1 < count) {
            const std::uint8_t right = page.chr(k + 1);
            if (page.key_of(right) > page.key_of(y)) {
                k = i16(k + 1);
                y = right;
            }
        }
        if (!(page.key_of(y) > x_key)) break;
        page.set_chr(p, y);
        p = k;
    }
    page.set_chr(p, x);
    return false;
}

template <page_view View>
void treesort_3(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t p = i16(count / 2); p >= 1; p = i16(p - 1)) {
        if (tree_sift(page, p, count, count, slow)) return;
    }
    for (std::int16_t m = i16(count - 1); m >= 1; m = i16(m - 1)) {
        // A break inside the sift is seen at the checkpoint that follows.
        tree_sift(page, 0, m, count, slow);
        if (page.step(slow) == 1) return;
        page.swap_chars(0, cell_offset(m));
    }
}

}  // namespace ravelbox
