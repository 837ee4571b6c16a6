// A tiny terminal for the tests and the benchmarks: replays the bytes the
// frame encoder sends (CR, LF as in raw mode, CUP, CUF, SGR with 8, 16 and
// 24-bit colours (bold shows a palette colour 0-7 in its bright half, as an
// 8-colour terminal does), ED, the private modes for the cursor, the
// alternate screen and synchronized update, UTF-8 text) into a grid of cells,
// and notes what a real terminal would not need to be told. What it does not
// expect is a fault: counted, and told to the sink if there is one (a test
// fails on it; a benchmark watching the real program only waits for text).
#pragma once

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

using fault_sink = void (*)(std::string_view what);

class virtual_terminal {
  public:
    virtual_terminal(int columns, int rows, fault_sink on_fault);

    void feed(std::string_view bytes);

    const vt_cell& at(int r, int c) const { return cells_[index(r, c)]; }
    // A row as text, every code point beyond ASCII as '?'.
    std::string row_text(int r) const;
    bool shows(std::string_view text) const;

    int row = 0;
    int column = 0;
    bool cursor_visible = true;
    bool alternate_screen = false;
    bool in_sync_update = false;
    int sync_updates = 0;
    int needless_sgr = 0;    // SGR that changed nothing
    int needless_moves = 0;  // a move to where the cursor already was
    int bells = 0;
    int faults = 0;

    static colour rgb_of(rgb c) { return {2, c.red << 16 | c.green << 8 | c.blue}; }
    static colour index_of(int i) { return {1, i}; }

  private:
    std::size_t index(int r, int c) const { return static_cast<std::size_t>(r * columns_ + c); }
    void fault(const std::string& what);
    std::size_t step(std::string_view b, std::size_t i);
    std::size_t text(std::string_view b, std::size_t i);
    void put(char32_t cp);
    std::size_t escape(std::string_view b, std::size_t i);
    void move(int r, int c);
    void control(bool is_private, const std::vector<int>& p, char final_byte);
    void private_mode(int mode, char final_byte);
    void sgr(const std::vector<int>& p);

    int columns_;
    int rows_;
    fault_sink on_fault_;
    std::vector<vt_cell> cells_;
    colour fg_, bg_;
    bool blink_ = false;
    bool bold_ = false;
    bool pending_wrap_ = false;
    bool fresh_ = true;
};

}  // namespace ravelbox::testing
