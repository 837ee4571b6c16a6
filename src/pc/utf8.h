// The one UTF-8 decoder: a byte at a time, so that a character may arrive in
// pieces (keys from the terminal) or be read from a string (the lab's JSON
// check). A character is valid only in its shortest form, at most U+10FFFF
// and not a surrogate; lead bytes C0, C1 and F5 to FF start nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelbox {

class utf8_decoder {
  public:
    enum class step {
        more,             // the character goes on: give the next byte to next()
        character,        // code_point() is the character
        not_a_character,  // the bytes so far make no character; they are dropped
        cut_short,        // the byte is not part of the character begun: the character
                          // is dropped, and the byte is not taken
    };

    // The first byte of a character, whatever came before.
    constexpr step start(std::uint8_t byte) {
        left_ = 0;
        if (byte < 0x80) {
            code_point_ = byte;
            return step::character;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            begin(byte & 0x1F, 1, 0x80);
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            begin(byte & 0x0F, 2, 0x800);
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            begin(byte & 0x07, 3, 0x10000);
        } else {
            return step::not_a_character;
        }
        return step::more;
    }

    // A byte after start() or next() said `more`.
    constexpr step next(std::uint8_t byte) {
        if ((byte & 0xC0) != 0x80) {
            left_ = 0;
            return step::cut_short;
        }
        code_point_ = code_point_ << 6 | (byte & 0x3F);
        if (--left_ > 0) return step::more;
        if (code_point_ < least_) return step::not_a_character;  // an overlong form
        if (code_point_ > 0x10FFFF || (code_point_ >= 0xD800 && code_point_ <= 0xDFFF))
            return step::not_a_character;
        return step::character;
    }

    constexpr char32_t code_point() const { return code_point_; }

  private:
    constexpr void begin(char32_t bits, std::uint8_t left, char32_t least) {
        code_point_ = bits;
        left_ = left;
        least_ = least;
    }

    char32_t code_point_ = 0;
    char32_t least_ = 0;
    std::uint8_t left_ = 0;
};

// The character at text[at] read whole: its length in bytes and its code
// point, or length 0 when the bytes there make no character.
struct utf8_read {
    std::size_t length;
    char32_t code_point;
};

constexpr utf8_read read_utf8(std::string_view text, std::size_t at) {
    utf8_decoder decoder;
    auto step = decoder.start(static_cast<std::uint8_t>(text[at]));
    std::size_t n = 1;
    while (step == utf8_decoder::step::more && at + n < text.size())
        step = decoder.next(static_cast<std::uint8_t>(text[at + n++]));
    if (step != utf8_decoder::step::character) return {0, 0};
    return {n, decoder.code_point()};
}

}  // namespace ravelbox
