// Code page 437: the glyphs of the PC's character ROM, for all 256 byte
// values, as Unicode code points and as the UTF-8 the terminal is sent.
#pragma once

#include <cstdint>
#include <string_view>

namespace ravelbox {

// The code point each byte stands for (0x00 is NUL, 0xFF no-break space).
char32_t cp437_code_point(std::uint8_t byte);

// What the terminal is sent for the byte: one UTF-8 glyph; 0x00 and 0xFF
// draw blank.
std::string_view cp437_glyph(std::uint8_t byte);

// The byte whose glyph is `code_point`, or -1 when code page 437 has none.
// ASCII maps to itself.
int cp437_byte_of(char32_t code_point);

}  // namespace ravelbox
