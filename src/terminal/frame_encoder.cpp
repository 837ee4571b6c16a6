#include "terminal/frame_encoder.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <type_traits>
#include <vector>

#include "terminal/cp437.h"
#include "terminal/palette.h"

namespace ravelbox {

namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";
constexpr std::string_view cursor_hide = "\x1b[?25l";
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view erase_display = "\x1b[2J";

void append_number(int n, std::string& out) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out.push_back(digits[--length]);
}

int number_length(int n) {
    return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

int cuf_length(int n) {
    return n == 1 ? 3 : 3 + number_length(n);
}

void append_code(int code, bool& first, std::string& out) {
    if (!first) out.push_back(';');
    first = false;
    append_number(code, out);
}

void append_rgb(int selector, rgb c, bool& first, std::string& out) {
    append_code(selector, first, out);
    out += ";2;";
    append_number(c.red, out);
    out.push_back(';');
    append_number(c.green, out);
    out.push_back(';');
    append_number(c.blue, out);
}

void append_foreground(int colour, colour_mode mode, bool& first, std::string& out) {
    if (mode == colour_mode::truecolor) return append_rgb(38, vga_rgb(colour), first, out);
    int ansi = ansi_colour(colour);
    if (mode == colour_mode::ansi8) return append_code(30 + ansi % 8, first, out);
    append_code(ansi < 8 ? 30 + ansi : 90 + ansi - 8, first, out);
}

void append_background(int colour, colour_mode mode, bool& first, std::string& out) {
    if (mode == colour_mode::truecolor) return append_rgb(48, vga_rgb(colour), first, out);
    append_code(40 + ansi_colour(colour), first, out);
}

int foreground_of(int attribute) {
    return attribute & 0x0F;
}
int background_of(int attribute) {
    return (attribute >> 4) & 0x07;
}
bool blinks(int attribute) {
    return (attribute & 0x80) != 0;
}
// Text colours 8 to 15, the bright half: bold where only 8 colours show.
bool bright(int attribute) {
    return (attribute & 0x08) != 0;
}

// The ways the cursor is moved, cheapest first when they cost the same.
enum class move_kind { forward, line_start, position };

struct cursor_move {
    move_kind kind;
    int bytes;
};

int cup_length(int row, int column) {
    return row == 0 && column == 0 ? 3 : 4 + number_length(row + 1) + number_length(column + 1);
}

// Line feeds are sent one by one; further down, a cursor position is as short.
constexpr int max_line_feeds = 3;

// The cheapest move from the tracked cursor to (row, column). A carriage
// return (not needed at column 0) and line feeds reach the start of the row
// or one a few below; they need only the row known, so they also follow the
// last column, where the terminal's column depends on its width and its wrap
// state. The line feeds never scroll: the screen's rows all lie above the
// terminal's last one, or on it when it has 25, and they only go down to a
// row of the screen.
cursor_move cheapest_move(const terminal_state& front, int row, int column) {
    cursor_move best{move_kind::position, cup_length(row, column)};
    if (front.row == row && front.column >= 0 && front.column < column) {
        const int forward = cuf_length(column - front.column);
        if (forward <= best.bytes) best = {move_kind::forward, forward};
    }
    if (front.row >= 0 && row >= front.row && row - front.row <= max_line_feeds) {
        const int start = (front.column == 0 ? 0 : 1) + (row - front.row) +
                          (column == 0 ? 0 : cuf_length(column));
        if (start < best.bytes) best = {move_kind::line_start, start};
    }
    return best;
}

int move_cost(const terminal_state& front, int row, int column) {
    return cheapest_move(front, row, column).bytes;
}

void append_cuf(int n, std::string& out) {
    out += "\x1b[";
    if (n > 1) append_number(n, out);
    out.push_back('C');
}

void move_to(terminal_state& front, int row, int column, std::string& out) {
    if (front.row == row && front.column == column) return;
    switch (cheapest_move(front, row, column).kind) {
        case move_kind::forward:
            append_cuf(column - front.column, out);
            break;
        case move_kind::line_start:
            if (front.column != 0) out.push_back('\r');
            out.append(static_cast<std::size_t>(row - front.row), '\n');
            if (column > 0) append_cuf(column, out);
            break;
        case move_kind::position:
            append_cup(row, column, out);
            break;
    }
    front.row = row;
    front.column = column;
}

// The cells the terminal shows and the ones to show, rows of `columns`.
struct surface {
    terminal_state& state;
    text_cell* front;
    const text_cell* back;
    int columns;
    int rows;
};

// Writes one cell at the tracked cursor, which then moves one to the right.
// Past the last column the terminal's own column depends on its width and
// wrap state, so it is no longer known; the row still is.
void put_cell(const surface& s, int index, const text_cell& cell, colour_mode mode,
              std::string& out) {
    append_sgr(s.state.attribute, cell.attribute, mode, out);
    s.state.attribute = cell.attribute;
    out += cp437_glyph(cell.character);
    s.front[index] = cell;
    if (++s.state.column == s.columns) s.state.column = -1;
}

// True when writing the unchanged cells from the cursor up to `column` again
// costs fewer bytes than moving over them, with no colour change.
bool bridge_is_cheaper(const surface& s, int row, int column) {
    const terminal_state& front = s.state;
    if (front.row != row || front.column < 0 || front.column >= column) return false;
    int budget = move_cost(front, row, column);
    int bytes = 0;
    for (int c = front.column; c < column; ++c) {
        const text_cell& cell = s.front[row * s.columns + c];
        if (cell.attribute != front.attribute) return false;
        bytes += static_cast<int>(cp437_glyph(cell.character).size());
        if (bytes > budget) return false;
    }
    return true;
}

// The rows in which a cell differs: a frame of a sort run changes a few
// cells, so the rows are compared whole and only the changed ones looked at
// cell by cell. The PC's frames keep theirs in place, so that they allocate
// nothing; a grid has as many as the terminal, however tall.
using screen_row_set = std::bitset<screen_rows>;

class grid_row_set {
  public:
    explicit grid_row_set(int rows) : rows_(static_cast<std::size_t>(rows)) {}
    void set() { rows_.assign(rows_.size(), true); }
    void set(std::size_t row) { rows_[row] = true; }
    bool test(std::size_t row) const { return rows_[row]; }
    bool any() const { return std::find(rows_.begin(), rows_.end(), true) != rows_.end(); }

  private:
    std::vector<bool> rows_;
};

template <class Rows>
Rows no_rows(int count) {
    if constexpr (std::is_same_v<Rows, screen_row_set>)
        return {};
    else
        return Rows(count);
}

static_assert(sizeof(text_cell) == 2 && std::has_unique_object_representations_v<text_cell>,
              "a row of cells compares as bytes");

template <class Rows>
Rows changed_rows(const surface& s) {
    const std::size_t row_bytes = static_cast<std::size_t>(s.columns) * sizeof(text_cell);
    Rows rows = no_rows<Rows>(s.rows);
    for (int row = 0; row < s.rows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * s.columns;
        if (std::memcmp(s.front + first, s.back + first, row_bytes) != 0)
            rows.set(static_cast<std::size_t>(row));
    }
    return rows;
}

template <class Rows>
void draw_changed_cells(const surface& s, const Rows& rows, colour_mode mode, std::string& out) {
    for (int row = 0; row < s.rows; ++row) {
        if (!rows.test(static_cast<std::size_t>(row))) continue;
        for (int column = 0; column < s.columns; ++column) {
            int index = row * s.columns + column;
            if (s.front[index] == s.back[index]) continue;
            if (bridge_is_cheaper(s, row, column)) {
                for (int c = s.state.column; c < column; ++c) {
                    int i = row * s.columns + c;
                    put_cell(s, i, s.front[i], mode, out);
                }
            }
            move_to(s.state, row, column, out);
            put_cell(s, index, s.back[index], mode, out);
        }
    }
}

// Clears the whole terminal to black (SGR state known afterwards) and records
// that it shows blanks on black.
void clear_terminal(const surface& s, colour_mode mode, std::string& out) {
    append_sgr(-1, 0x00, mode, out);
    s.state.attribute = 0x00;
    out += erase_display;
    std::fill(s.front, s.front + static_cast<std::size_t>(s.columns) * s.rows,
              text_cell{' ', 0x00});
    s.state.cells_known = true;
}

bool cursor_matches(const terminal_state& front, const cursor_request& cursor) {
    if (!front.cursor_known || front.cursor_visible != cursor.visible) return false;
    return !cursor.visible || (front.row == cursor.row && front.column == cursor.column);
}

}  // namespace

void append_cup(int row, int column, std::string& out) {
    out += "\x1b[";
    if (row != 0 || column != 0) {
        append_number(row + 1, out);
        out.push_back(';');
        append_number(column + 1, out);
    }
    out.push_back('H');
}

void append_sgr(int previous, std::uint8_t attribute, colour_mode mode, std::string& out) {
    if (previous == attribute) return;
    const bool bold_colours = mode == colour_mode::ansi8;
    // Only a reset takes bold off on every 8-colour terminal (SGR 22 is
    // younger than some of them).
    if (bold_colours && previous >= 0 && bright(previous) && !bright(attribute)) previous = -1;
    out += "\x1b[";
    bool first = true;
    if (previous < 0) append_code(0, first, out);
    if (bold_colours && bright(attribute) && (previous < 0 || !bright(previous)))
        append_code(1, first, out);
    if (previous < 0 || foreground_of(previous) != foreground_of(attribute))
        append_foreground(foreground_of(attribute), mode, first, out);
    if (previous < 0 || background_of(previous) != background_of(attribute))
        append_background(background_of(attribute), mode, first, out);
    if (previous < 0 ? blinks(attribute) : blinks(previous) != blinks(attribute))
        append_code(blinks(attribute) ? 5 : 25, first, out);
    out.push_back('m');
}

namespace {

template <class Rows>
void encode_surface(const surface& s, const cursor_request& cursor, colour_mode mode,
                    std::string& out) {
    terminal_state& front = s.state;
    // Made once: a grid's row set is taken from the heap.
    Rows rows = front.cells_known ? changed_rows<Rows>(s) : no_rows<Rows>(s.rows);
    if (!front.cells_known) rows.set();
    const bool cells_changed = rows.any();
    if (!cells_changed && cursor_matches(front, cursor)) return;

    out += sync_begin;
    if (cells_changed) {
        if (!front.cursor_known || front.cursor_visible) {
            out += cursor_hide;  // no cursor jumping about while the cells are drawn
            front.cursor_visible = false;
            front.cursor_known = true;
        }
        if (!front.cells_known) clear_terminal(s, mode, out);
        draw_changed_cells(s, rows, mode, out);
    }
    if (cursor.visible) {
        move_to(front, cursor.row, cursor.column, out);
        if (!front.cursor_known || !front.cursor_visible) out += cursor_show;
    } else if (!front.cursor_known || front.cursor_visible) {
        out += cursor_hide;
    }
    front.cursor_visible = cursor.visible;
    front.cursor_known = true;
    out += sync_end;
}

}  // namespace

void encode_frame(terminal_view& front, const screen_image& back, const cursor_request& cursor,
                  colour_mode mode, std::string& out) {
    encode_surface<screen_row_set>(
        {front, front.cells.data(), back.data(), screen_columns, screen_rows}, cursor, mode, out);
}

void encode_grid(grid_terminal_view& front, const cell_grid& back, const cursor_request& cursor,
                 colour_mode mode, std::string& out) {
    if (front.cells.columns != back.columns || front.cells.rows != back.rows) {
        front.forget();
        front.cells.resize(back.columns, back.rows);
    }
    encode_surface<grid_row_set>(
        {front, front.cells.cells.data(), back.cells.data(), back.columns, back.rows}, cursor, mode,
        out);
}

}  // namespace ravelbox
