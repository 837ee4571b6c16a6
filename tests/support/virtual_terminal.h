// A tiny terminal for tests: replays the bytes the frame encoder sends (CR,
// LF as in raw mode, CUP, CUF, SGR with 8, 16 and 24-bit colours (bold shows
// a palette colour 0-7 in its bright half, as an 8-colour terminal does), ED,
// the private modes for the cursor, the alternate screen and synchronized
// update, UTF-8 text) into a grid of cells, and notes what a real terminal
// would not need to be told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "terminal/palette.h"

namespace ravelbox::testing {

struct colour {
    int kind = 0;  // 0 default, 1 palette index, 2 rgb
    int value = 0;
    friend bool operator==(const colour&, const colour&) = default;
};

struct vt_cell {
    char32_t glyph = ' ';
    colour fg;
    colour bg;
    bool blink = false;
    friend bool operator==(const vt_cell&, const vt_cell&) = default;
};

class virtual_terminal {
  public:
    virtual_terminal(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }

    const vt_cell& at(int r, int c) const { return cells_[index(r, c)]; }
    int row = 0;
    int column = 0;
    bool cursor_visible = true;
    bool alternate_screen = false;
    bool in_sync_update = false;
    int sync_updates = 0;
    int needless_sgr = 0;    // SGR that changed nothing
    int needless_moves = 0;  // a move to where the cursor already was
    int bells = 0;

    static colour rgb_of(rgb c) { return {2, c.red << 16 | c.green << 8 | c.blue}; }
    static colour index_of(int i) { return {1, i}; }

  private:
    std::size_t index(int r, int c) const { return static_cast<std::size_t>(r * columns_ + c); }

    std::size_t step(std::string_view b, std::size_t i) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == 0x1B) return escape(b, i);
        if (c == 0x07) {
            ++bells;
            return i + 1;
        }
        if (c == '\r') {
            move(row, 0);
            return i + 1;
        }
        if (c == '\n') {  // raw mode: down one row, the column kept
            if (pending_wrap_) ADD_FAILURE() << "line feed with the column not known";
            if (row == rows_ - 1) ADD_FAILURE() << "line feed at the bottom scrolls";
            move(row + 1, column);
            return i + 1;
        }
        if (c < 0x20) {
            ADD_FAILURE() << "unexpected control byte " << int(c);
            return i + 1;
        }
        return text(b, i);
    }

    std::size_t text(std::string_view b, std::size_t i) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        char32_t cp = c;
        std::size_t length = 1;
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
            ADD_FAILURE() << "stray UTF-8 continuation byte";
            return i + 1;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= b.size() || (static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) {
                ADD_FAILURE() << "broken UTF-8";
                return i + k;
            }
            cp = cp << 6 | (static_cast<unsigned char>(b[i + k]) & 0x3F);
        }
        put(cp);
        return i + length;
    }

    // Autowrap as xterm does it: the character after the last column wraps.
    void put(char32_t cp) {
        if (pending_wrap_) {
            pending_wrap_ = false;
            column = 0;
            if (++row >= rows_) {
                ADD_FAILURE() << "wrote past the bottom";
                row = rows_ - 1;
            }
        }
        vt_cell& cell = cells_[index(row, column)];
        cell = {cp, bold_ && fg_.kind == 1 && fg_.value < 8 ? index_of(fg_.value + 8) : fg_, bg_,
                blink_};
        if (column == columns_ - 1)
            pending_wrap_ = true;
        else
            ++column;
    }

    std::size_t escape(std::string_view b, std::size_t i) {
        if (i + 1 >= b.size() || b[i + 1] != '[') {
            ADD_FAILURE() << "unexpected escape sequence";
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
        params.push_back(n);
        if (j >= b.size()) {
            ADD_FAILURE() << "unfinished CSI";
            return j;
        }
        control(is_private, params, b[j]);
        return j + 1;
    }

    static int param(const std::vector<int>& p, std::size_t k, int fallback) {
        return k < p.size() && p[k] >= 0 ? p[k] : fallback;
    }

    void move(int r, int c) {
        // Where a new terminal's cursor is, no program can know.
        if (r == row && c == column && !pending_wrap_ && !fresh_) {
            ++needless_moves;
            ADD_FAILURE() << "needless move to " << r << "," << c;
        }
        row = std::clamp(r, 0, rows_ - 1);
        column = std::clamp(c, 0, columns_ - 1);
        pending_wrap_ = false;
        fresh_ = false;
    }

    void control(bool is_private, const std::vector<int>& p, char final_byte) {
        if (is_private) return private_mode(param(p, 0, 0), final_byte);
        switch (final_byte) {
            case 'H':
                return move(param(p, 0, 1) - 1, param(p, 1, 1) - 1);
            case 'C':
                return move(row, column + param(p, 0, 1));
            case 'J':
                EXPECT_EQ(param(p, 0, 0), 2);
                for (vt_cell& cell : cells_) cell = {' ', colour{}, bg_, false};
                return;
            case 'm':
                return sgr(p);
            default:
                ADD_FAILURE() << "unexpected CSI final " << final_byte;
        }
    }

    void private_mode(int mode, char final_byte) {
        bool on = final_byte == 'h';
        switch (mode) {
            case 25:
                cursor_visible = on;
                return;
            case 1049:
                alternate_screen = on;
                return;
            case 2026:
                EXPECT_NE(in_sync_update, on) << "synchronized update not nested";
                in_sync_update = on;
                if (on) ++sync_updates;
                return;
            default:
                ADD_FAILURE() << "unexpected private mode " << mode;
        }
    }

    void sgr(const std::vector<int>& p) {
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
                colour c{2, p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]};
                (code == 38 ? fg : bg) = c;
                k += 4;
            } else {
                ADD_FAILURE() << "unexpected SGR " << code;
            }
        }
        if (!reset && fg == fg_ && bg == bg_ && blink == blink_ && bold == bold_) ++needless_sgr;
        bold_ = bold;
        fg_ = fg;
        bg_ = bg;
        blink_ = blink;
    }

    int columns_;
    int rows_;
    std::vector<vt_cell> cells_;
    colour fg_, bg_;
    bool blink_ = false;
    bool bold_ = false;
    bool pending_wrap_ = false;
    bool fresh_ = true;
};

}  // namespace ravelbox::testing
