// The one path by which bytes reach the terminal. Writes wait for a slow
// terminal as long as it takes, until someone (leaving the video mode) sets
// a deadline: then a stalled terminal can hold things up only that long.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelbox {

class terminal_writer {
  public:
    // Writes go to fd from now on, waiting as long as it takes.
    void reset(int fd) {
        fd_ = fd;
        wait_forever();
    }

    int fd() const { return fd_; }

    // Writes all of data (looping on partial writes); false when the terminal
    // is gone or the deadline passed first. On a blocking descriptor a write
    // that waits in the kernel sees the deadline only when it is interrupted
    // (write_interrupt_signal).
    bool write_all(std::string_view data);

    // From any thread: writes still waiting give up `grace` from now.
    void give_up_after(std::chrono::milliseconds grace);
    // Back to waiting as long as it takes.
    void wait_forever();
    bool deadline_passed() const;

    // Writes from the front of `pending` what the terminal takes now, without
    // waiting, and erases it there: for a loop that must go on reading while
    // the terminal does not. On a descriptor that blocks only a little at a
    // time, once poll has said there is room. False when the terminal is gone.
    bool write_ready(std::string& pending);

    // Drops what the terminal has not read yet (nothing on a pipe): for the
    // way back, when what waits is a screen about to be left anyway.
    void discard_unread();

    // Writes out, then the way back to the main screen (leave_screen_bytes,
    // appended to out). The way back must reach the terminal even when it
    // has stopped reading past the deadline: what it has not read is a
    // screen about to be left, so it is dropped to make room, and the way
    // back alone gets way_back_grace.
    void leave_screen(std::string& out);

  private:
    int fd_ = -1;
    std::atomic<std::int64_t> deadline_ns_{INT64_MAX};
};

// Sent to a thread to make a write that waits in the kernel return early;
// the signal is otherwise ignored, as by default. Its handler does nothing
// and is installed once, without SA_RESTART.
constexpr int write_interrupt_signal = SIGURG;
void install_write_interrupt();

// A descriptor of its own for the terminal on standard output, non-blocking,
// so that the shell's descriptor keeps its flags; with `reopen` false, or
// when the terminal cannot be opened again (another user's terminal), a
// plain duplicate of standard output, which blocks. -1 on failure.
int open_terminal_output(bool reopen = true);

}  // namespace ravelbox
