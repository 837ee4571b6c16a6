// What every sort routine works on and keeps to: the page (cells of character
// byte then attribute byte, in the screen buffer or in an array of its own),
// its two keys, the exchange primitives, and the page view, the one interface
// through which a routine reads, compares, moves and checks for a break.
// The checkpoint `step` is in sorts/tick_break.h, the break flag it reads
// with the rest of the sort layer's state in sorts/sort_state.h.
//
// Two speed rules hold in every routine, since the screen's bytes are relaxed
// atomics that the compiler never merges nor keeps in a register:
//  1. A routine reads each character once: one that is compared and then
//     moved is read into a local (`chr`) and compared by `key_of`, and an
//     exchange of two characters just read is `swap_read_chars`.
//  2. Indexes are signed 16-bit (`std::int16_t`, arithmetic brought back with
//     `i16`), as the routines were written for a 16-bit machine. A loop whose
//     index can be shown never to leave 16 bits (it runs from 0 up, or down
//     to one step below 0 at the least) may keep it in an int instead, which
//     saves the sign extension at every access; the cells it reaches are the
//     same.
#pragma once

#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "pc/devices/screen_cells.h"
#include "sorts/signed_index.h"

namespace ravelbox {

using page_ref = screen_byte*;

// The page is the first 1920 cells of the screen buffer: rows 0 to 23.
constexpr std::int16_t page_cells = 1920;
// The screen buffer's page (sorts/tick_break.cpp, beside the rest of the
// sort layer that reaches the PC).
page_ref screen_page();

inline std::uint8_t page_byte(page_ref page, std::ptrdiff_t offset) {
    return page[offset].load(std::memory_order_relaxed);
}
inline void set_page_byte(page_ref page, std::ptrdiff_t offset, std::uint8_t value) {
    page[offset].store(value, std::memory_order_relaxed);
}

// Character key: the character byte as a signed 8-bit value.
inline std::int8_t char_key(page_ref page, int cell) {
    return static_cast<std::int8_t>(page_byte(page, cell_offset(cell)));
}
// The whole cell as one little-endian word, character + 256 x attribute: one
// load of the cell's width, as a plain array's code reads it, and relaxed
// atomic like every byte's. Pages start on an even address, so a cell never
// straddles two words.
inline std::uint16_t cell_word(page_ref page, int cell) {
    static_assert(std::endian::native == std::endian::little,
                  "a cell reads as a little-endian word");
    using word = std::uint16_t __attribute__((may_alias));
    return __atomic_load_n(reinterpret_cast<const word*>(page + cell_offset(cell)),
                           __ATOMIC_RELAXED);
}
// Cell key: the whole cell as a signed 16-bit value, character + 256 x attribute.
inline std::int16_t cell_key(page_ref page, int cell) {
    return static_cast<std::int16_t>(cell_word(page, cell));
}

// Exchanges the bytes at byte offsets a and b (callers pass a cell_offset).
inline void swap_chars(page_ref page, std::ptrdiff_t a, std::ptrdiff_t b) {
    std::uint8_t kept = page_byte(page, a);
    set_page_byte(page, a, page_byte(page, b));
    set_page_byte(page, b, kept);
}

// Exchanges whole cells i and j: each read as one word, the four bytes stored
// one by one, character then attribute, cell i first.
inline void swap_cells(page_ref page, std::int16_t i, std::int16_t j) {
    const std::uint16_t kept = cell_word(page, i);
    const std::uint16_t other = cell_word(page, j);
    set_page_byte(page, cell_offset(i), static_cast<std::uint8_t>(other));
    set_page_byte(page, cell_offset(i) + 1, static_cast<std::uint8_t>(other >> 8));
    set_page_byte(page, cell_offset(j), static_cast<std::uint8_t>(kept));
    set_page_byte(page, cell_offset(j) + 1, static_cast<std::uint8_t>(kept >> 8));
}

using sort_routine = void (*)(page_ref page, std::int16_t count, std::int16_t slow);

// Two cells' keys read left to right, as the code reads. The operands of a
// comparison are evaluated in whatever order a compiler picks (g++ takes the
// right one first, clang the left), while the lab's observed page records
// each read as it is made: read into a braced pair, whose elements are
// evaluated in order, a comparison of two cells records the same operations
// whichever compiler built the routine. On the screen it costs nothing.
template <class Key>
struct read_in_order {
    Key left;
    Key right;
    bool less() const { return left < right; }
    bool greater() const { return left > right; }
};
template <class Key>
read_in_order(Key, Key) -> read_in_order<Key>;

// The page as a routine sees it. Each routine is a template over a view and
// never touches the page but through these eleven members, so that the same
// code runs on the screen, on a plain array and on the lab's observed page.
// Keys are only compared, never computed with: a view may give values that
// see their comparisons (the lab's do).
template <class View>
concept page_view = std::copyable<View> &&
    requires(const View page, int cell, std::uint8_t c, std::ptrdiff_t offset, std::int16_t index,
             std::int16_t slow) {
    // Reads and stores of a cell's character byte.
    { page.chr(cell) } -> std::same_as<std::uint8_t>;
    page.set_chr(cell, c);
    // The character key of a cell, and of a character already read; the two
    // compare with each other.
    { page.char_key(cell) } -> std::totally_ordered;
    { page.key_of(c) } -> std::same_as<decltype(page.char_key(cell))>;
    // The cell key (the whole cell).
    { page.cell_key(cell) } -> std::totally_ordered;
    // Exchanges: two character bytes at byte offsets; two cells whose
    // characters the routine has just read; two whole cells.
    page.swap_chars(offset, offset);
    page.swap_read_chars(cell, cell, c, c);
    page.swap_cells(index, index);
    // The checkpoint: waits the slow factor and gives the break flag.
    { page.step(slow) } -> std::convertible_to<std::uint16_t>;
    // A recursive routine opens each call with `const auto range =
    // page.open_range();`, a routine with a range stack of its own tells how
    // many entries it holds; only an observer reads either.
    page.open_range();
    page.note_pending(cell);
};

}  // namespace ravelbox
