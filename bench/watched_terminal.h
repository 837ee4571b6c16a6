// The display device drawing the screen buffer into a pseudo-terminal whose
// master side a thread drains, as a fast terminal emulator would: the cost of
// being watched, inside this process.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "terminal/display_device.h"

namespace ravelbox::bench {

class watched_terminal {
  public:
    watched_terminal();
    ~watched_terminal();
    watched_terminal(const watched_terminal&) = delete;
    watched_terminal& operator=(const watched_terminal&) = delete;

    std::size_t bytes_drawn() const { return bytes_.load(std::memory_order_relaxed); }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::thread drain_;
    std::atomic<std::size_t> bytes_{0};
    std::atomic<bool> stopping_{false};
    display_device display_;
};

}  // namespace ravelbox::bench
