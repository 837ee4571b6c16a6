// The one path by which bytes reach the terminal. Writes wait for a slow
// terminal as long as it takes, until someone (leaving the video mode) sets
// a deadline: then a stalled terminal can hold things up only that long.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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
    // is gone or the deadline passed first.
    bool write_all(std::string_view data);

    // From any thread: writes still waiting give up `grace` from now.
    void give_up_after(std::chrono::milliseconds grace);
    // Back to waiting as long as it takes.
    void wait_forever();

  private:
    bool deadline_passed() const;

    int fd_ = -1;
    std::atomic<std::int64_t> deadline_ns_{INT64_MAX};
};

// A descriptor of its own for the terminal on standard output, non-blocking,
// so that the shell's descriptor keeps its flags; a plain duplicate when the
// terminal cannot be opened again. -1 on failure.
int open_terminal_output();

}  // namespace ravelbox
