// The sixteen text-mode colours: the VGA's own palette for terminals that take
// 24-bit colour, and the nearest of the 16 standard terminal colours for the
// rest. VGA numbers blue 1 and red 4; the terminal numbers red 1 and blue 4.
#pragma once

#include <cstdint>

namespace ravelbox {

struct rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The VGA's default text-mode palette, by colour number 0 to 15.
rgb vga_rgb(int colour);

// The standard terminal colour (0 to 7, plus 8 for the bright half) shown for
// VGA colour 0 to 15.
int ansi_colour(int colour);

}  // namespace ravelbox
