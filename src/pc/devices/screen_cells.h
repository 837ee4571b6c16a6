// The colour text screen's geometry and its byte: what a page of cells is,
// apart from the screen buffer itself (pc/devices/video.h), so that code
// that sorts a page of its own needs none of the devices.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ravelbox {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr int screen_cells = screen_columns * screen_rows;

// The display device reads the screen from its own thread, so every byte is
// a relaxed atomic.
using screen_byte = std::atomic<std::uint8_t>;

// Byte offset of cell i: its character byte; the attribute byte follows. At
// address width, so that a scan over cells compiles to a stepping pointer.
constexpr std::ptrdiff_t cell_offset(int cell) {
    return 2 * std::ptrdiff_t{cell};
}

}  // namespace ravelbox
