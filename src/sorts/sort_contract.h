// What every sort routine works on and keeps to: the page (cells of character
// byte then attribute byte, in the screen buffer or in a test's own array),
// its two keys, the two exchange primitives, and the checkpoint `step` with
// the break flag it reads.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "pc/devices/video.h"
#include "sorts/sort_state.h"

namespace ravelbox {

using page_ref = screen_byte*;

// The page is the first 1920 cells of the screen buffer: rows 0 to 23.
constexpr std::int16_t page_cells = 1920;
inline page_ref screen_page() {
    return video_ram.data();
}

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

// Waits slow delay units (1 ms each on the host).
void delay_units(std::int16_t slow);

// A sort routine's checkpoint: waits slow delay units (none for 0 or less) and
// returns the break flag. step (0) is one load.
inline std::uint16_t step(std::int16_t slow) {
    if (slow > 0) delay_units(slow);
    return break_flag.load(std::memory_order_relaxed);
}

}  // namespace ravelbox
