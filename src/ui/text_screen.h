// The primitives through which every menu, prompt and status text reaches the
// screen, and the start-up check of the display adapter. Rows and columns are
// counted from 0 here; the screen library counts from 1.
#pragma once

#include <cstdint>

namespace ravelbox {

void put_text(const char* text, std::int16_t row, std::int16_t column, std::uint8_t attribute);
void clear_row(std::int16_t row, std::int16_t background);
void set_cursor_visible(std::int16_t mode);  // 0 hide, 1 show, anything else nothing

// Display kinds.
constexpr std::int16_t display_vga = 4;
constexpr std::int16_t display_ega = 3;
constexpr std::int16_t display_cga = 2;
constexpr std::int16_t display_monochrome = 0;

std::int16_t detect_display();

}  // namespace ravelbox
