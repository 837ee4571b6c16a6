// Raw mode and the screen the program draws on, and the way back to what was
// there before: the saved termios, default colours, a visible cursor, the
// main screen.
#pragma once

#include <termios.h>

#include <string_view>

namespace ravelbox {

// The alternate screen with the cursor hidden; the first frame clears it.
constexpr std::string_view enter_screen_bytes = "\x1b[?1049h\x1b[?25l";
// Ends a frame cut short, then default colours, cursor on, main screen.
constexpr std::string_view leave_screen_bytes = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

// Saves the terminal's mode into `saved` and sets raw mode: no echo, no line
// editing, no signal keys (Ctrl-C arrives as a byte), no flow control, no
// output processing. False, and the terminal as it was, when it refuses.
bool enter_raw_mode(int fd, termios& saved);
// Raw mode again from the saved mode (after a stop and continue).
bool reapply_raw_mode(int fd, const termios& saved);
void restore_mode(int fd, const termios& saved);

// Terminal size; false when the terminal does not say.
bool terminal_size(int fd, int& columns, int& rows);

// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL) restore the
// terminal with async-signal-safe calls only, then die of the signal: the
// display's descriptor is silenced first, and a terminal slow to read gets a
// second to take the way back. The handlers are installed once; arm() gives
// them the terminal to restore.
void install_fatal_signal_handlers();
void arm_fatal_restore(int output_fd, int input_fd, const termios& saved);
void disarm_fatal_restore();

}  // namespace ravelbox
