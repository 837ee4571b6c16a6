// Quicksort: partition on the first cell's key, recursing on both parts.
// Cells 0..count - 1, cell keys, whole cells moved by swap_cells, a step call
// before every exchange.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Sorts cells lo..hi. end is the page's cell count: the upward scan has no
// stop of its own inside the range, and in a range that ends at the last
// cell it must stop there without reading past the page.
template <page_view View>
void quicksort_range(View page, std::int16_t lo, std::int16_t hi, std::int16_t slow,
                     std::int16_t end) {
    const auto range = page.open_range();
    if (hi <= lo) return;
    const auto v = page.cell_key(lo);
    std::int16_t i = lo;
    std::int16_t j = i16(hi + 1);
    for (;;) {
        ++i;
        while (i < end && page.cell_key(i) < v) ++i;
        --j;
        while (page.cell_key(j) > v) --j;
        if (i < j) {
            if (page.step(slow) == 1) return;
            page.swap_cells(i, j);
        } else {
            if (page.step(slow) == 1) return;
            break;
        }
    }
    page.swap_cells(lo, j);
    quicksort_range(page, lo, i16(j - 1), slow, end);
    quicksort_range(page, i16(j + 1), hi, slow, end);
}

template <page_view View>
void quicksort(View page, std::int16_t count, std::int16_t slow) {
    quicksort_range(page, 0, i16(count - 1), slow, count);
}

}  // namespace ravelbox
