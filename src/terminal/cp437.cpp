#include "terminal/cp437.h"

#include <array>

namespace ravelbox {

namespace {

constexpr std::array<utf8_char, 256> make_glyphs() {
    std::array<utf8_char, 256> glyphs{};
    for (int i = 0; i < 256; ++i) glyphs[i] = encode_utf8(cp437_code_points[i]);
    glyphs[0x00] = encode_utf8(' ');  // NUL and no-break space show as blanks
    glyphs[0xFF] = encode_utf8(' ');
    return glyphs;
}

constexpr std::array<utf8_char, 256> glyphs = make_glyphs();

}  // namespace

std::string_view cp437_glyph(std::uint8_t byte) {
    return glyphs[byte].view();
}

}  // namespace ravelbox
