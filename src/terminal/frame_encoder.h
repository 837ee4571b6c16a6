// Turns the screen buffer into terminal output: only the cells that differ
// from what the terminal shows, with the colour state and the cursor tracked
// so that nothing is sent twice. A pure function of its arguments, so it is
// tested without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/devices/screen_cells.h"

namespace ravelbox {

enum class colour_mode {
    truecolor,  // the VGA palette as 24-bit SGR
    ansi16,     // SGR 30-37, 90-97 and 40-47
    ansi8,      // SGR 30-37 and 40-47, a bright foreground as bold (SGR 1)
};

struct text_cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    friend bool operator==(const text_cell&, const text_cell&) = default;
};

using screen_image = std::array<text_cell, screen_cells>;

// Where the program wants the cursor: the BIOS cursor, if it is on.
struct cursor_request {
    bool visible = false;
    int row = 0;
    int column = 0;
};

// What the terminal shows, as far as the encoder knows, but for its cells.
struct terminal_state {
    bool cells_known = false;
    int row = -1;        // the terminal's cursor, -1 when not known
    int column = -1;     // also -1 past the last column, where the row is still known
    int attribute = -1;  // the SGR state as an attribute byte, -1 when not known
    bool cursor_visible = true;
    bool cursor_known = false;
};

// The PC's screen as the terminal shows it. A fresh one (or one after
// forget()) makes the next frame clear the terminal and draw it all.
struct terminal_view : terminal_state {
    screen_image cells{};

    void forget() { *this = terminal_view{}; }
};

// A screen of any size, for the lab's views larger than the PC's: rows of
// `columns` cells, as many as the terminal has.
struct cell_grid {
    int columns = 0;
    int rows = 0;
    std::vector<text_cell> cells;

    void resize(int c, int r, text_cell blank = {' ', 0x00}) {
        columns = c;
        rows = r;
        cells.assign(static_cast<std::size_t>(c) * static_cast<std::size_t>(r), blank);
    }
    text_cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
};

struct grid_terminal_view : terminal_state {
    cell_grid cells;

    void forget() { *this = grid_terminal_view{}; }
};

// Appends to `out` what brings the terminal from `front` to `back` with the
// cursor as asked, as one synchronized update, and updates `front` to match.
// Appends nothing when nothing changed.
void encode_frame(terminal_view& front, const screen_image& back, const cursor_request& cursor,
                  colour_mode mode, std::string& out);
// The same for a screen of any size; a grid of another size than the one
// the terminal shows is drawn whole.
void encode_grid(grid_terminal_view& front, const cell_grid& back, const cursor_request& cursor,
                 colour_mode mode, std::string& out);

// The SGR sequence that sets the colours of `attribute` from the state
// `previous` (-1: not known), or nothing when they are the same.
void append_sgr(int previous, std::uint8_t attribute, colour_mode mode, std::string& out);

// Cursor position, 0-based, as the shortest CUP.
void append_cup(int row, int column, std::string& out);

}  // namespace ravelbox
