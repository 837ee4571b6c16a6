// Singleton's algorithm: partition exchange without recursion. The key is the
// middle of three cells; the larger part of each partition goes on a pair of
// explicit stacks and the smaller is partitioned next. Cells are numbered
// 1..count here (cell k is page cell k - 1), on character keys; only
// character bytes move, by the routine's own stores.
#pragma once

#include <cstdint>

#include "sorts/numbered_from_1.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// Pushing the larger part keeps a page of 32767 cells within 15 entries.
constexpr int bound_stack_size = 16;

template <page_view View>
void singleton_sort(View view, std::int16_t count, std::int16_t slow) {
    const numbered_from_1<View> cells{view};
    std::int16_t lower[bound_stack_size];
    std::int16_t upper[bound_stack_size];
    int m = 1;  // 1: both stacks empty
    view.note_pending(m - 1);
    std::int16_t i = 1;
    std::int16_t j = count;
    for (;;) {
        if (j - i >= 1) {
            if (view.step(slow) == 1) return;
            std::int16_t k = i;
            const std::int16_t mid = i16((i + j) / 2);
            std::uint8_t t = cells.chr(mid);
            if (cells.key(i) > view.key_of(t)) {
                cells.exchange(i, mid);
                t = cells.chr(mid);
            }
            std::int16_t l = j;
            if (cells.key(j) < view.key_of(t)) {
                cells.exchange(j, mid);
                t = cells.chr(mid);
                if (cells.key(i) > view.key_of(t)) {
                    cells.exchange(i, mid);
                    t = cells.chr(mid);
                }
            }
            // key(i) <= t <= key(j): the first scans stop at cells i and j,
            // each later one at the cells just exchanged.
            const auto tk = view.key_of(t);
            for (;;) {
                --l;
                while (cells.key(l) > tk) --l;
                const std::uint8_t tt = cells.chr(l);
                ++k;
                while (cells.key(k) < tk) ++k;
                if (k > l) break;
                cells.set_chr(l, cells.chr(k));
                cells.set_chr(k, tt);
            }
            if (l - i > j - k) {
                lower[m - 1] = i;
                upper[m - 1] = l;
                i = k;
            } else {
                lower[m - 1] = k;
                upper[m - 1] = j;
                j = l;
            }
            ++m;
            view.note_pending(m - 1);
        } else {
            --m;
            if (m == 0) return;
            i = lower[m - 1];
            j = upper[m - 1];
        }
    }
}

}  // namespace ravelbox
