/*
 * Replays a byte stream on a grid of cells. feed calls step until the bytes are used up; step
 * handles the control bytes itself and passes the rest to text, which decodes a character for put,
 * or to escape, which parses the parameters for control. step, text and escape return the index of
 * the next byte to handle, always beyond the one they were given, so the loop ends. Cursor,
 * colours and pending wrap last from one feed to the next, and after a fault the replay goes on.
 */
#include "support/virtual_terminal.h"

#include <algorithm>

namespace ravelbox::testing {

namespace {

// escape stores an empty parameter as -1, so an empty one and an absent one both give the
// fallback: "ESC[;5H" holds -1 and 5, and moves to row 0, column 4.
int param(const std::vector<int>& p, std::size_t k, int fallback) {
    return k < p.size() && p[k] >= 0 ? p[k] : fallback;
}

}  // namespace

virtual_terminal::virtual_terminal(int columns, int rows, fault_sink on_fault)
    : columns_(columns),
      rows_(rows),
      on_fault_(on_fault),
      cells_(static_cast<std::size_t>(columns * rows)) {}

void virtual_terminal::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
}

std::string virtual_terminal::row_text(int r) const {
    std::string line;
    for (int c = 0; c < columns_; ++c) {
        const char32_t glyph = at(r, c).glyph;
        // One char for each cell keeps the string index equal to the column.
        line.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
    }
    return line;
}

// Rows are searched one by one, so a text that wraps onto the next row is not found.
bool virtual_terminal::shows(std::string_view text) const {
    for (int r = 0; r < rows_; ++r)
        if (row_text(r).find(text) != std::string::npos) return true;
    return false;
}

void virtual_terminal::fault(const std::string& what) {
    ++faults;
    if (on_fault_ != nullptr) on_fault_(what);
}

std::size_t virtual_terminal::step(std::string_view b, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) return escape(b, i);
    if (c == 0x07) {
        ++bells;
        return i + 1;
    }
    if (c == '\r') {
        // Goes through move, so a carriage return with the cursor already at column 0 can count as
        // needless.
        move(row, 0);
        return i + 1;
    }
    if (c == '\n') {  // raw mode: down one row, the column kept
        if (pending_wrap_) fault("line feed with the column not known");
        if (row == rows_ - 1) fault("line feed at the bottom scrolls");
        move(row + 1, column);
        return i + 1;
    }
    if (c < 0x20) {
        fault("unexpected control byte " + std::to_string(int(c)));
        return i + 1;
    }
    return text(b, i);
}

std::size_t virtual_terminal::text(std::string_view b, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    char32_t cp = c;
    std::size_t length = 1;
    // The lead byte gives the length and the top bits, and each further byte adds six: E2 82 AC
    // goes from 0x2 to 0x82 to 0x20AC.
    if (c >= 0xF0) {
        cp = c & 0x07;
        length = 4;
    } else if (c >= 0xE0) {
        cp = c & 0x0F;
        length = 3;
    } else if (c >= 0xC0) {
        cp = c & 0x1F;
        length = 2;
    } else if (c >= 0x80) {
        fault("stray UTF-8 continuation byte");
        return i + 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= b.size() || (static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) {
            fault("broken UTF-8");
            // Goes on at the byte that broke the sequence, so an escape or a letter there is still
            // handled.
            return i + k;
        }
        cp = cp << 6 | (static_cast<unsigned char>(b[i + k]) & 0x3F);
    }
    put(cp);
    return i + length;
}

// Autowrap as xterm does it: the character after the last column wraps.
void virtual_terminal::put(char32_t cp) {
    if (pending_wrap_) {
        pending_wrap_ = false;
        column = 0;
        if (++row >= rows_) {
            fault("wrote past the bottom");
            row = rows_ - 1;
        }
    }
    vt_cell& cell = cells_[index(row, column)];
    // Bold is worked into the stored colour, index 1 becoming 9, while fg_ keeps 1, so that later
    // text without bold is dark again.
    cell = {cp, bold_ && fg_.kind == 1 && fg_.value < 8 ? index_of(fg_.value + 8) : fg_, bg_,
            blink_};
    // The cursor stays on the last column with the wrap owed, so filling the bottom right cell
    // does not count as writing past the bottom.
    if (column == columns_ - 1)
        pending_wrap_ = true;
    else
        ++column;
}

std::size_t virtual_terminal::escape(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size() || b[i + 1] != '[') {
        fault("unexpected escape sequence");
        return i + 1;
    }
    std::size_t j = i + 2;
    bool is_private = j < b.size() && b[j] == '?';
    if (is_private) ++j;
    std::vector<int> params;
    int n = -1;
    for (; j < b.size(); ++j) {
        char ch = b[j];
        if (ch >= '0' && ch <= '9') {
            n = (n < 0 ? 0 : n * 10) + (ch - '0');
        } else if (ch == ';') {
            params.push_back(n);
            n = -1;
        } else {
            break;
        }
    }
    // No ';' follows the last parameter, so it is added here. "ESC[m" thus gives a single -1,
    // which sgr reads as 0, a reset.
    params.push_back(n);
    if (j >= b.size()) {
        fault("unfinished CSI");
        return j;
    }
    control(is_private, params, b[j]);
    return j + 1;
}

void virtual_terminal::move(int r, int c) {
    // Where a new terminal's cursor is, no program can know.
    if (r == row && c == column && !pending_wrap_ && !fresh_) {
        ++needless_moves;
        fault("needless move to " + std::to_string(r) + "," + std::to_string(c));
    }
    // Clamped so that put and at index inside the grid: moving right by 200 in 80 columns stops at
    // column 79.
    row = std::clamp(r, 0, rows_ - 1);
    column = std::clamp(c, 0, columns_ - 1);
    pending_wrap_ = false;
    fresh_ = false;
}

void virtual_terminal::control(bool is_private, const std::vector<int>& p, char final_byte) {
    if (is_private) return private_mode(param(p, 0, 0), final_byte);
    switch (final_byte) {
        case 'H':
            // The sequence counts rows and columns from 1, the grid from 0.
            return move(param(p, 0, 1) - 1, param(p, 1, 1) - 1);
        case 'C':
            return move(row, column + param(p, 0, 1));
        case 'J':
            if (param(p, 0, 0) != 2)
                fault("erase of part of the display (ED " + std::to_string(param(p, 0, 0)) + ")");
            // The blanks take the current background but the default foreground, and the cursor
            // stays where it is.
            for (vt_cell& cell : cells_) cell = {' ', colour{}, bg_, false};
            return;
        case 'm':
            return sgr(p);
        default:
            fault(std::string("unexpected CSI final ") + final_byte);
    }
}

void virtual_terminal::private_mode(int mode, char final_byte) {
    bool on = final_byte == 'h';
    switch (mode) {
        case 25:
            cursor_visible = on;
            return;
        case 1049:
            alternate_screen = on;
            return;
        case 2026:
            // Faults on a begin inside an open update and on an end without one; either way the
            // flag follows the latest byte sequence.
            if (in_sync_update == on) fault("synchronized update not nested");
            in_sync_update = on;
            if (on) ++sync_updates;
            return;
        default:
            fault("unexpected private mode " + std::to_string(mode));
    }
}

void virtual_terminal::sgr(const std::vector<int>& p) {
    // Works on copies, so that the whole sequence is compared once with the colours and flags in
    // force before it.
    colour fg = fg_, bg = bg_;
    bool blink = blink_;
    bool bold = bold_;
    bool reset = false;
    for (std::size_t k = 0; k < p.size(); ++k) {
        int code = p[k] < 0 ? 0 : p[k];
        if (code == 0) {
            fg = bg = colour{};
            blink = bold = false;
            reset = true;
        } else if (code == 1 || code == 22) {
            bold = code == 1;
        } else if (code == 5 || code == 25) {
            blink = code == 5;
        } else if (code >= 30 && code <= 37) {
            fg = index_of(code - 30);
        } else if (code >= 90 && code <= 97) {
            fg = index_of(code - 90 + 8);
        } else if (code >= 40 && code <= 47) {
            bg = index_of(code - 40);
        } else if ((code == 38 || code == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            // 38;2;255;128;0 packs to 0xFF8000, the same layout as rgb_of. The skip below keeps
            // the components from being read as codes.
            colour c{2, p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]};
            (code == 38 ? fg : bg) = c;
            k += 4;
        } else {
            fault("unexpected SGR " + std::to_string(code));
        }
    }
    // A sequence with a reset in it is not counted, even when it leaves everything as it was.
    if (!reset && fg == fg_ && bg == bg_ && blink == blink_ && bold == bold_) ++needless_sgr;
    bold_ = bold;
    fg_ = fg;
    bg_ = bg;
    blink_ = blink;
}

}  // namespace ravelbox::testing
