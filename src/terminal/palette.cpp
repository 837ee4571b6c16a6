#include "terminal/palette.h"

#include <array>

namespace ravelbox {

namespace {

struct colour_row {
    rgb vga;
    int ansi;
};

// clang-format off
constexpr std::array<colour_row, 16> colours = {{
    {{0x00, 0x00, 0x00},  0},  // black
    {{0x00, 0x00, 0xAA},  4},  // blue
    {{0x00, 0xAA, 0x00},  2},  // green
    {{0x00, 0xAA, 0xAA},  6},  // cyan
    {{0xAA, 0x00, 0x00},  1},  // red
    {{0xAA, 0x00, 0xAA},  5},  // magenta
    {{0xAA, 0x55, 0x00},  3},  // brown
    {{0xAA, 0xAA, 0xAA},  7},  // white (light gray)
    {{0x55, 0x55, 0x55},  8},  // dark gray
    {{0x55, 0x55, 0xFF}, 12},  // light blue
    {{0x55, 0xFF, 0x55}, 10},  // light green
    {{0x55, 0xFF, 0xFF}, 14},  // light cyan
    {{0xFF, 0x55, 0x55},  9},  // light red
    {{0xFF, 0x55, 0xFF}, 13},  // light magenta
    {{0xFF, 0xFF, 0x55}, 11},  // yellow
    {{0xFF, 0xFF, 0xFF}, 15},  // bright white
}};
// clang-format on

}  // namespace

rgb vga_rgb(int colour) {
    return colours[colour & 0x0F].vga;
}

int ansi_colour(int colour) {
    return colours[colour & 0x0F].ansi;
}

}  // namespace ravelbox
