// The glyphs the terminal is sent for the PC's characters: code page 437
// as UTF-8, for all 256 byte values.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/cp437.h"

namespace ravelbox {

// What the terminal is sent for the byte: one UTF-8 glyph; 0x00 and 0xFF
// draw blank.
std::string_view cp437_glyph(std::uint8_t byte);

}  // namespace ravelbox
