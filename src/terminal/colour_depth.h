// How many colours the terminal shows, from what it says of itself: 24-bit
// where COLORTERM says so; 16 where terminfo gives 16 or more, or where TERM
// names a terminal known to take the bright codes; 8 (bright as bold) where
// terminfo gives fewer, or neither it nor TERM says more.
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

colour_mode choose_colour_mode(const char* colorterm, const char* term, int terminfo_colours);

// The colours of the terminal the program runs in (COLORTERM, TERM).
colour_mode terminal_colour_mode();

}  // namespace ravelbox
