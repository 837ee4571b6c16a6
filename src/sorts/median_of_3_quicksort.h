// Median-of-3 quicksort: the three cells lo, mid and hi are put in order
// first, then the range is partitioned in one burst of exchanges between two
// checkpoints. Cells 0..count - 1, cell keys, whole cells moved by swap_cells.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

template <page_view View>
void median_of_3_range(View page, std::int16_t lo, std::int16_t hi, std::int16_t slow) {
    const auto range = page.open_range();
    if (hi - lo < 2) {
        // The median of three needs three cells; a pair is put in order here
        // so that a finished page holds no pair out of order.
        if (hi - lo == 1 && read_in_order{page.cell_key(lo), page.cell_key(hi)}.greater()) {
            if (page.step(slow) == 1) return;
            page.swap_cells(lo, hi);
        }
        return;
    }
    const std::int16_t mid = i16((lo + hi) / 2);
    if (read_in_order{page.cell_key(lo), page.cell_key(hi)}.greater()) page.swap_cells(lo, hi);
    if (read_in_order{page.cell_key(mid), page.cell_key(hi)}.greater()) page.swap_cells(mid, hi);
    if (read_in_order{page.cell_key(mid), page.cell_key(lo)}.less()) page.swap_cells(lo, mid);
    if (page.step(slow) == 1) return;
    page.swap_cells(i16(lo + 1), mid);

    // Cell lo + 1 (the middle key) stops the first upward scan, cell lo the
    // downward ones, and every exchange leaves a stop for each next scan.
    const auto v = page.cell_key(lo);
    std::int16_t i = lo;
    std::int16_t j = i16(hi + 1);
    for (;;) {
        ++i;
        while (page.cell_key(i) < v) ++i;
        --j;
        while (page.cell_key(j) > v) --j;
        if (i < j) {
            page.swap_cells(i, j);
        } else {
            if (page.step(slow) == 1) return;
            break;
        }
    }
    page.swap_cells(lo, j);
    median_of_3_range(page, lo, i16(j - 1), slow);
    median_of_3_range(page, i16(j + 1), hi, slow);
}

template <page_view View>
void median_of_3_quicksort(View page, std::int16_t count, std::int16_t slow) {
    median_of_3_range(page, 0, i16(count - 1), slow);
}

}  // namespace ravelbox
