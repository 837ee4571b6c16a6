// The display device drawing the screen buffer into a pseudo-terminal whose
// master side a thread drains, as a fast terminal emulator would: the cost of
// being watched, inside this process, for the benchmarks.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>

#include "pc/devices/display_doorbell.h"
#include "support/pty_terminal.h"
#include "terminal/display_device.h"

namespace ravelbox {

class watched_terminal {
  public:
    watched_terminal();
    ~watched_terminal();
    watched_terminal(const watched_terminal&) = delete;
    watched_terminal& operator=(const watched_terminal&) = delete;

    std::size_t bytes_drawn() const { return static_cast<std::size_t>(terminal_.received.load()); }

  private:
    pty_terminal terminal_;
    display_device display_;
    // The benchmark's sorts write the screen without ringing, as a run does.
    std::optional<screen_watch> watch_;
};

}  // namespace ravelbox
