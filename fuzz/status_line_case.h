// show_status with any settings, file name, algorithm name and caller's text:
// the row shows exactly the composed sentence (held to its buffer, then cut to
// 79 columns) in yellow on black, and nothing else on the screen changes.
#pragma once

#include <string>

#include "fuzz_input.h"
#include "pc/devices/video.h"
#include "support/headless.h"
#include "ui/status_line.h"

namespace ravelbox::fuzz {

inline std::string expected_status(std::int16_t slow, const std::string& file_name,
                                   std::int16_t filter, std::int8_t source,
                                   const std::string& algorithm, const std::string& text) {
    static const char* const filters[] = {"",
                                          "; alphanumeric text",
                                          "; alphabetic text",
                                          "; lowercase text",
                                          "; numeric text",
                                          "; all printing chars",
                                          "; all chars but ' '",
                                          "; punctuation marks",
                                          "; uppercase text"};
    std::string s = algorithm + "; ";
    if (source == 0) s += "random chars";
    if (source == 1) s += "input file " + file_name;
    if (source == 2) s += "keyboard input";
    if (filter >= 1 && filter <= 8) s += filters[filter];
    // The slow motion menu's factors show as their labels; no other is shown.
    const bool on_the_menu = slow == 1 || slow == 2 || slow == 4 || slow == 8 || slow == 16;
    if (on_the_menu) s += "; slowed by " + std::to_string(2 * slow);
    s += text;
    s = s.substr(0, status_text_size - 1);
    if (s.size() >= 80) s = "..." + s.substr(s.size() - 76);
    return s;
}

inline void status_line_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    headless_machine machine;
    for (int i = 0; i < 2 * screen_cells; ++i) poke_video(i, 0xA5);  // any former content

    auto slow = static_cast<std::int16_t>(in.word());
    auto filter = static_cast<std::int16_t>(in.word());
    auto source = static_cast<std::int8_t>(in.byte());
    std::string file_name = in.text();
    std::string algorithm = in.text();
    std::string text = in.text();
    show_status(slow, file_name.c_str(), text_filter{filter}, page_input{source}, algorithm.c_str(),
                text.c_str());

    std::string shown = expected_status(slow, file_name, filter, source, algorithm, text);
    FUZZ_CHECK(shown.size() <= 79);
    for (int offset = 0; offset < 2 * screen_cells; offset += 2) {
        int column = offset / 2 - 24 * screen_columns;
        bool written = column >= 0 && column < static_cast<int>(shown.size());
        std::uint8_t ch = written ? static_cast<std::uint8_t>(shown[column]) : 0xA5;
        std::uint8_t attribute = written ? 0x0E : 0xA5;
        FUZZ_CHECK(peek_video(offset) == ch);
        FUZZ_CHECK(peek_video(offset + 1) == attribute);
    }
}

}  // namespace ravelbox::fuzz
