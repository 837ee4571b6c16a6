// Whether the terminal shows colour, and how many colours, from what it says
// of itself: none where TERM is unset, empty or dumb, names a monochrome
// entry (a "-m" or "-mono" part, as in xterm-mono) or has an entry that gives
// fewer than 8; 24-bit where COLORTERM says so; 16 where terminfo gives 16 or
// more, or where TERM names a terminal known to take the bright codes; 8
// (bright as bold) where neither says more.
#pragma once

#include "terminal/frame_encoder.h"

namespace ravelbox {

// terminfo_colours() when the terminal's entry cannot be read (no entry, or
// a program built without the terminfo library).
constexpr int no_terminfo_entry = -3;

// The terminfo entry's `colors` for `term`: -1 when the entry gives none.
int terminfo_colours(const char* term);

// True when `term` names a terminal of the xterm family or another that is
// known to show SGR 90-97 (xterm, screen, tmux, rxvt, the VTE terminals...).
bool names_a_16_colour_terminal(const char* term);

// False for a terminal that shows no colour: the display check's monochrome
// display. An entry that cannot be read leaves it to the name.
bool shows_colour(const char* term, int terminfo_colours);

colour_mode choose_colour_mode(const char* colorterm, const char* term, int terminfo_colours);

struct terminal_colours {
    bool shown = true;                      // false: a monochrome display
    colour_mode mode = colour_mode::ansi8;  // how frames are drawn where shown
};

terminal_colours colours_of(const char* colorterm, const char* term, int terminfo_colours);

// The colours of the terminal the program runs in (COLORTERM, TERM and its
// terminfo entry). Reading the entry takes some stack and may fail, so it is
// done once, before the terminal is put in raw mode.
terminal_colours look_up_terminal_colours();

}  // namespace ravelbox
