// Quicker quicksort: median-of-three partitions on character keys down to
// parts of 9 cells or fewer, kept on a range stack of its own instead of
// recursing, then one straight insertion pass over the whole page puts every
// cell in its final place. Only character bytes move.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Parts this small are left to the insertion pass.
constexpr std::int16_t small_part = 9;

// The larger part is the one stored, so 16 entries are never exhausted.
constexpr int range_stack_size = 16;

struct pending_range {
    std::int16_t lo;
    std::int16_t hi;
};

// Straight insertion on character keys, with no step call: once the
// partitions are done, the rest shows at once whatever the slow factor.
template <page_view View>
void insertion_pass(View page, std::int16_t count) {
    for (std::int16_t i = 1; i < count; ++i) {
        const std::uint8_t c = page.chr(i);
        const auto key = page.key_of(c);
        std::int16_t j = i16(i - 1);
        // Each character read once (speed rules, sorts/sort_contract.h).
        for (; j >= 0; --j) {
            const std::uint8_t y = page.chr(j);
            if (!(page.key_of(y) > key)) break;
            page.set_chr(j + 1, y);
        }
        page.set_chr(j + 1, c);
    }
}

template <page_view View>
void quicker_quicksort(View page, std::int16_t count, std::int16_t slow) {
    pending_range stack[range_stack_size];
    int pending = 0;
    page.note_pending(pending);
    std::int16_t lo = 0;
    std::int16_t hi = i16(count - 1);

    // Partitioning needs three distinct cells; a smaller page is left to the
    // insertion pass alone, which orders it without touching cells it lacks.
    bool partition = hi - lo >= 2;
    while (partition) {
        const std::int16_t mid = i16((lo + hi) / 2);
        if (read_in_order{page.char_key(hi), page.char_key(lo)}.less())
            page.swap_chars(cell_offset(lo), cell_offset(hi));
        if (read_in_order{page.char_key(mid), page.char_key(hi)}.greater())
            page.swap_chars(cell_offset(mid), cell_offset(hi));
        if (read_in_order{page.char_key(mid), page.char_key(lo)}.less())
            page.swap_chars(cell_offset(lo), cell_offset(mid));
        if (page.step(slow) == 1) return;
        const auto next = i16(lo + 1);
        page.swap_chars(cell_offset(next), cell_offset(mid));

        // Cell hi (largest of the three) stops the first upward scan, cell
        // lo + 1 (v) the downward ones; every exchange leaves a stop for each.
        const auto v = page.char_key(next);
        std::int16_t i = next;
        std::int16_t j = hi;
        for (;;) {
            ++i;
            while (page.char_key(i) < v) ++i;
            --j;
            while (page.char_key(j) > v) --j;
            if (j > i) {
                page.swap_chars(cell_offset(i), cell_offset(j));
            } else {
                if (page.step(slow) == 1) return;
                break;
            }
        }
        page.swap_chars(cell_offset(lo), cell_offset(j));

        const std::int16_t left = i16(j - lo);
        const std::int16_t right = i16(hi - j);
        const auto below = i16(j - 1);
        const auto above = i16(j + 1);
        bool take_next = false;
        if (right >= left) {
            if (right <= small_part) {
                take_next = true;
            } else if (left <= small_part) {
                lo = above;
            } else {
                stack[pending++] = {above, hi};
                page.note_pending(pending);
                hi = below;
            }
        } else {
            if (left <= small_part) {
                take_next = true;
            } else if (right <= small_part) {
                hi = below;
            } else {
                stack[pending++] = {lo, below};
                page.note_pending(pending);
                lo = above;
            }
        }
        if (take_next) {
            if (pending == 0) {
                partition = false;
            } else {
                --pending;
                lo = stack[pending].lo;
                hi = stack[pending].hi;
            }
        }
    }
    insertion_pass(page, count);
}

}  // namespace ravelbox
