#include "pc/cp437.h"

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
    while (!utf8.empty()) {
        int found = -1;
        for (int b = 1; b < 256 && found < 0; ++b)
            if (utf8.starts_with(encode_utf8(cp437_code_points[b]).view())) found = b;
        if (found < 0) return false;
        text.push_back(static_cast<char>(found));
        utf8.remove_prefix(encode_utf8(cp437_code_points[found]).length);
    }
    return true;
}

}  // namespace ravelbox
