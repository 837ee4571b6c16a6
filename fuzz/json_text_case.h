// append_json_string with any bytes: the result is one JSON string, quotes
// and all, with no raw control character and nothing but UTF-8 in it, that
// reads back as the text with each byte outside a well-formed UTF-8 sequence
// replaced by U+FFFD. The reading back and the well-formed sequences are
// this file's own (the Unicode standard's table of byte ranges), not the
// writer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "lab/formats/json_text.h"

namespace ravelbox::fuzz {

// Length of the well-formed UTF-8 sequence at text[i], or 0: the byte
// ranges of each row of the standard's table.
inline std::size_t well_formed_length(std::string_view text, std::size_t i) {
    struct row {
        std::uint8_t first_low, first_high, second_low, second_high;
        std::size_t length;
    };
    static constexpr row rows[] = {
        {0x00, 0x7F, 0x00, 0x00, 1},
        {0xC2, 0xDF, 0x80, 0xBF, 2},
        {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3},
        {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4},
        {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]); };
    for (const row& r : rows) {
        if (at(0) < r.first_low || at(0) > r.first_high) continue;
        if (r.length == 1) return 1;
        if (i + r.length > text.size()) return 0;
        if (at(1) < r.second_low || at(1) > r.second_high) return 0;
        for (std::size_t k = 2; k < r.length; ++k)
            if (at(k) < 0x80 || at(k) > 0xBF) return 0;
        return r.length;
    }
    return 0;
}

inline std::string with_replacements(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = well_formed_length(text, i);
        out += n == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(i, n);
        i += n == 0 ? 1 : n;
    }
    return out;
}

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a JSON string that fills `json` whole; false when it is not one.
inline bool read_json_string(std::string_view json, std::string& text) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return false;
    const std::string_view inside = json.substr(1, json.size() - 2);
    if (with_replacements(inside) != inside) return false;  // not UTF-8
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == '"') return false;
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        if (++i == inside.size()) return false;
        const char e = inside[i];
        const char* const simple = "\"\\/bfnrt";
        const char* const meant = "\"\\/\b\f\n\r\t";
        if (const char* s = std::char_traits<char>::find(simple, 8, e)) {
            text.push_back(meant[s - simple]);
            continue;
        }
        if (e != 'u' || i + 4 >= inside.size()) return false;
        char32_t cp = 0;
        for (int k = 1; k <= 4; ++k) {
            const int d = hex_digit(inside[i + k]);
            if (d < 0) return false;
            cp = cp << 4 | static_cast<char32_t>(d);
        }
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // the writer never splits a character
        if (cp < 0x80) {
            text.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            text.push_back(static_cast<char>(0xC0 | cp >> 6));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xE0 | cp >> 12));
            text.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

inline void json_text_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    const std::string before = in.text();  // what the line already held
    const std::string text = in.rest();
    std::string line = before;
    lab::append_json_string(line, text);
    FUZZ_CHECK(line.compare(0, before.size(), before) == 0);
    const std::string json = line.substr(before.size());
    FUZZ_CHECK(json == lab::json_string(text));
    std::string read_back;
    FUZZ_CHECK(read_json_string(json, read_back));
    FUZZ_CHECK(read_back == with_replacements(text));
    // Only what must be escaped is: text with no quote, backslash, control
    // character or broken byte comes out as it went in.
    bool plain = with_replacements(text) == text;
    for (char c : text)
        plain =
            plain && c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (plain) FUZZ_CHECK(json == "\"" + text + "\"");
}

}  // namespace ravelbox::fuzz
