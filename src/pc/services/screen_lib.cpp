/*
 * Turns the screen library's calls into writes to video memory, the BIOS cursor and the colours
 * kept in the services' state. Callers count rows and columns from 1, while the stored cursor
 * counts from 0, so the conversion happens on the way in and out. Text output takes its start from
 * that cursor and its attribute from the colours, then puts the cursor behind what it wrote. The
 * doorbell is rung after the stores it announces.
 */
#include "pc/services/screen_lib.h"

#include "pc/devices/display_doorbell.h"
#include "pc/devices/machine.h"
#include "pc/devices/video.h"
#include "pc/services/services.h"

namespace ravelbox {

namespace {
inline constexpr auto& text_color = services.text_color;
inline constexpr auto& background_color = services.background_color;
}  // namespace

int set_video_mode(int mode) {
    if (mode == video_mode_text) {
        if (!pc().enter_text_mode()) return 0;
        // Clears only once text mode has been entered; a failed entry leaves screen and cursor as
        // they were.
        reset_video();
        return 1;
    }
    if (mode == video_mode_restore) {
        pc().leave_text_mode();
        return 1;
    }
    return 0;
}

void clear_screen() {
    reset_video();  // blanks on black, the cursor home
}

void set_text_position(int row, int column) {
    // A position off the screen is ignored whole, so the stored cursor is not moved outside the
    // cells.
    if (row < 1 || row > screen_rows || column < 1 || column > screen_columns) return;
    bios_cursor.row.store(static_cast<std::uint8_t>(row - 1), std::memory_order_relaxed);
    bios_cursor.column.store(static_cast<std::uint8_t>(column - 1), std::memory_order_relaxed);
    doorbell.ring();
}

text_position get_text_position() {
    return {bios_cursor.row.load(std::memory_order_relaxed) + 1,
            bios_cursor.column.load(std::memory_order_relaxed) + 1};
}

void set_text_color(int color) {
    text_color = color & 0x0F;
}

void set_background_color(std::int32_t color) {
    background_color = color & 0x07;
}

std::uint8_t current_attribute() {
    // The background fills the bits above the low four: background 1 with text colour 7 gives
    // 0x17.
    return static_cast<std::uint8_t>(background_color << 4 | text_color);
}

void write_text(const char* text) {
    int row = bios_cursor.row.load(std::memory_order_relaxed);
    int column = bios_cursor.column.load(std::memory_order_relaxed);
    std::uint8_t attribute = current_attribute();
    for (; *text != '\0' && row < screen_rows; ++text) {
        int cell = row * screen_columns + column;
        // A cell is two bytes, the character and then its attribute: cell 81 takes offsets 162 and
        // 163.
        poke_video(2 * cell, static_cast<std::uint8_t>(*text));
        poke_video(2 * cell + 1, attribute);
        if (++column == screen_columns) {
            column = 0;
            ++row;
        }
    }
    doorbell.ring();
    if (row == screen_rows) {  // no scrolling: the position stays in the last cell
        row = screen_rows - 1;
        column = screen_columns - 1;
    }
    // Back to counting from 1; the clamp above keeps a full screen from being refused as out of
    // range.
    set_text_position(row + 1, column + 1);
}

}  // namespace ravelbox
