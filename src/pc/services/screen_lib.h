// The text-mode screen library: video mode, clear screen, a text position
// counted from 1, the current text and background colours, and text output
// into the screen buffer in those colours. The position is the BIOS cursor.
#pragma once

#include <cstdint>

namespace ravelbox {

constexpr int video_mode_text = 3;
constexpr int video_mode_restore = -1;  // the mode active before start-up

// Nonzero on success.
int set_video_mode(int mode);

void clear_screen();

struct text_position {
    int row;     // from 1
    int column;  // from 1
};
void set_text_position(int row, int column);
text_position get_text_position();

void set_text_color(int color);                 // 0 to 15
void set_background_color(std::int32_t color);  // only the low three bits take effect

// Writes at the text position in the current colours; the position moves behind
// the text, to the next row at the right edge, and stops at the screen's end.
void write_text(const char* text);

// The attribute the current colours give (background AND 7, text colour).
std::uint8_t current_attribute();

}  // namespace ravelbox
