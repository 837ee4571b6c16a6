// A terminal session drawn by the loop that holds it, with no thread of its
// own (the lab's watch): a screen as large as the terminal, sent as frames
// the loop never waits on, and the session's signals read beside the
// terminal. Whatever ends it, an exception too, leaves the screen and gives
// the terminal back as it was.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

#include "terminal/frame_encoder.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_session.h"
#include "terminal/terminal_writer.h"

namespace ravelbox {

// Leaving, what the terminal has not taken of the last frame gets this long,
// then is dropped, and the way back alone gets way_back_grace: a stalled
// terminal holds the end up less than half a second.
inline constexpr auto grid_leave_grace = way_back_grace;

// The session's signals (session_signals), blocked while this lives and
// read from fd() by the loop that polls it; the mask there was before comes
// back after. Construct it first, before any thread starts.
class session_signal_reader {
  public:
    session_signal_reader();
    ~session_signal_reader();
    session_signal_reader(const session_signal_reader&) = delete;
    session_signal_reader& operator=(const session_signal_reader&) = delete;

    int fd() const { return fd_; }  // -1 when there is none (errno says why)
    // The next signal taken, 0 when none waits.
    int next() const;

  private:
    sigset_t before_{};
    int fd_ = -1;
};

class grid_session {
  public:
    explicit grid_session(colour_mode mode) : mode_(mode) {}
    ~grid_session() { leave(); }
    grid_session(const grid_session&) = delete;
    grid_session& operator=(const grid_session&) = delete;

    // The session opened and the alternate screen entered; false with why not.
    bool open(std::string& why);
    // The way back to the main screen within the grace, the terminal as it was.
    void leave();
    // The job stopped with the terminal as it was, until continued; then the
    // session taken back and the screen drawn whole.
    void stop_job();
    // After a stop from outside: the shell has had the terminal.
    void continued();
    // The next frame draws the whole screen.
    void redraw() { front_.forget(); }

    // The grid for the next frame, as large as the terminal is now.
    cell_grid& grid();
    // Queues what changed in grid() since the last frame and writes what the
    // terminal takes of it now; false when nothing changed.
    bool send_frame();
    // True once the terminal has taken everything queued.
    bool idle() const { return pending_.empty(); }
    // Writes what the terminal takes now of what is queued.
    void flush();
    // A write found the terminal gone.
    bool gone() const { return gone_; }

    int output() const { return session_.output(); }
    const termios& saved_mode() const { return session_.saved_mode(); }

  private:
    void enter();
    void leave_screen();

    terminal_session session_;
    terminal_writer writer_;
    colour_mode mode_;
    grid_terminal_view front_;
    cell_grid back_;
    std::string pending_;
    bool gone_ = false;
};

}  // namespace ravelbox
