// The colour text screen: 80x25 cells of character byte then attribute byte
// (segment B800h, offset 0), and the BIOS cursor. The display device reads
// both from its own thread, so every byte is a relaxed atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pc/devices/screen_cells.h"

namespace ravelbox {

// Copies the whole buffer into the 2 x screen_cells bytes at `bytes`, a word at a time: eight
// bytes, one relaxed atomic load (as `cell_word` reads a cell), so that a frame costs 500 loads,
// not 4000, and still races with no byte store.
void copy_video_ram(void* bytes);

// BIOS cursor: position (row, column from 0) and shape (start and end scan
// line as set by INT 10h function 01h; bit 5 of the start line hides it).
struct bios_cursor_state {
    std::atomic<std::uint8_t> row{0};
    std::atomic<std::uint8_t> column{0};
    std::atomic<std::uint8_t> start_line{6};
    std::atomic<std::uint8_t> end_line{7};

    bool visible() const { return (start_line.load(std::memory_order_relaxed) & 0x20) == 0; }
};

// Blanks the whole screen (blank on black) and homes the cursor; the state a
// mode set leaves behind.
void reset_video();

}  // namespace ravelbox

// The devices' state (video_ram, bios_cursor, ...), after the types it holds.
#include "pc/devices/devices.h"
