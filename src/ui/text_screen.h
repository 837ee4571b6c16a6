// The primitives through which every menu, prompt and status text reaches the
// screen, and the start-up check of the display adapter. Rows and columns are
// counted from 0 here; the screen library counts from 1.
#pragma once

#include <cstdint>

namespace ravelbox {

void put_text(const char* text, std::int16_t row, std::int16_t column, std::uint8_t attribute);
void clear_row(std::int16_t row, std::int16_t background);
// Any other value leaves the cursor as it is.
enum class cursor_mode : std::int16_t { hidden = 0, shown = 1 };
void set_cursor_visible(cursor_mode mode);

// What the display check finds, in rising order of what it can show.
enum class display_kind : std::int16_t { monochrome = 0, cga = 2, ega = 3, vga = 4 };
display_kind detect_display();

}  // namespace ravelbox
