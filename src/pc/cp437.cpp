#include "pc/cp437.h"

#include "pc/utf8.h"

namespace ravelbox {

int cp437_byte_of(char32_t code_point) {
    if (code_point < 0x80) return static_cast<int>(code_point);
    for (int i = 1; i < 256; ++i)
        if (cp437_code_points[i] == code_point) return i;
    return -1;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char c : text) utf8 += encode_utf8(cp437_code_point(static_cast<std::uint8_t>(c))).view();
    return utf8;
}

bool utf8_to_cp437(std::string_view utf8, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const utf8_read c = read_utf8(utf8, i);
        if (c.length == 0) return false;
        // Only a glyph of the code page: a control character (U+0001 is not
        // the smiley 0x01 shows) would not come back the same.
        const int byte = cp437_byte_of(c.code_point);
        if (byte <= 0 || cp437_code_points[byte] != c.code_point) return false;
        text.push_back(static_cast<char>(byte));
        i += c.length;
    }
    return true;
}

}  // namespace ravelbox
