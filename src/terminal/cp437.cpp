/*
 * Builds the UTF-8 form of all 256 bytes at compile time, so that a lookup is one array index with
 * no range check needed.
 */
#include "terminal/cp437.h"

#include <array>

namespace ravelbox {

namespace {

constexpr std::array<utf8_char, 256> make_glyphs() {
    std::array<utf8_char, 256> glyphs{};
    for (int i = 0; i < 256; ++i)
        glyphs[i] = encode_utf8(cp437_shown_code_point(static_cast<std::uint8_t>(i)));
    return glyphs;
}

constexpr std::array<utf8_char, 256> glyphs = make_glyphs();

}  // namespace

std::string_view cp437_glyph(std::uint8_t byte) {
    return glyphs[byte].view();
}

}  // namespace ravelbox
