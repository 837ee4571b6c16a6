// The glyphs the terminal is sent for the PC's characters: code page 437
// as UTF-8, for all 256 byte values.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/cp437.h"

namespace ravelbox {

// The code point the screen shows for the byte: NUL (0x00) and the
// no-break space (0xFF) draw blank, as a space.
constexpr char32_t cp437_shown_code_point(std::uint8_t byte) {
    return byte == 0x00 || byte == 0xFF ? U' ' : cp437_code_points[byte];
}

// What the terminal is sent for the byte: that code point in UTF-8.
std::string_view cp437_glyph(std::uint8_t byte);

}  // namespace ravelbox
