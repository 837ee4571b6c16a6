// read_line with any keys, any line size, any start position and colours: the
// line holds what a model of the editing rules says, the echo shows exactly
// that line from the start position on (cells taken back by Backspace blank),
// the cursor stands behind it, the bells match, and no other cell changes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "pc/devices/video.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "support/headless.h"

namespace ravelbox::fuzz {

inline void read_line_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    headless_machine machine;
    for (int i = 0; i < 2 * screen_cells; ++i) poke_video(i, 0xA5);

    const std::size_t line_size = in.byte() % 81;  // the prompt uses 80
    // The echo must fit before the screen's last cell, as the prompt's does.
    const int room = screen_cells - static_cast<int>(std::max<std::size_t>(line_size, 1));
    const int start = in.word() % (room + 1);
    const std::uint8_t colours = in.byte();
    set_text_color(colours & 0x0F);
    set_background_color(colours >> 4);
    const std::uint8_t attribute = current_attribute();
    set_text_position(start / screen_columns + 1, start % screen_columns + 1);

    // The keys: 0 then a scan code is an extended key, any other byte a key
    // with that ASCII code; Enter ends the script.
    std::string line;
    std::size_t widest = 0;
    int bells = 0;
    bool ended = line_size == 0;
    while (!in.empty()) {
        std::uint8_t c = in.byte();
        if (c == 0) {
            machine.press(extended_key(in.byte()));
        } else {
            machine.press(c);
        }
        if (ended) continue;
        if (c == 0) {
            ++bells;
        } else if (c == '\r' || c == '\n') {
            ended = true;
        } else if (c == '\b') {
            if (line.empty()) {
                ++bells;
            } else {
                line.pop_back();
            }
        } else if (c < 0x20 || c == 0x7F || line.size() + 1 >= line_size) {
            ++bells;
        } else {
            line.push_back(static_cast<char>(c));
            widest = std::max(widest, line.size());
        }
    }
    machine.press('\r');

    char buf[81];
    std::memset(buf, 0x5A, sizeof buf);
    read_line(buf, line_size);

    if (line_size > 0) {
        FUZZ_CHECK(std::memchr(buf, 0, line_size) != nullptr);
        FUZZ_CHECK(line == buf);
    }
    FUZZ_CHECK(buf[line_size] == 0x5A);  // nothing written past the line
    FUZZ_CHECK(machine.bells == bells);
    for (int cell = 0; cell < screen_cells; ++cell) {
        int index = cell - start;
        std::uint8_t ch = 0xA5;
        std::uint8_t attr = 0xA5;
        if (index >= 0 && index < static_cast<int>(widest)) {
            ch = index < static_cast<int>(line.size()) ? static_cast<std::uint8_t>(line[index])
                                                       : ' ';
            attr = attribute;
        }
        FUZZ_CHECK(peek_video(2 * cell) == ch);
        FUZZ_CHECK(peek_video(2 * cell + 1) == attr);
    }
    const int cursor = start + static_cast<int>(line.size());
    FUZZ_CHECK(bios_cursor.row.load() == cursor / screen_columns);
    FUZZ_CHECK(bios_cursor.column.load() == cursor % screen_columns);
}

}  // namespace ravelbox::fuzz
