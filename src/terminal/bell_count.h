// The bells rung since the last frame, counted only up to what one frame
// sends: the count saturates there, so no number of rings overflows it
// (a terminal that does not read can leave it unsent for ever).
#pragma once

#include <atomic>

namespace ravelbox {

class bell_count {
  public:
    static constexpr int per_frame = 4;

    // From any thread.
    void ring() {
        int n = pending_.load(std::memory_order_relaxed);
        while (n < per_frame &&
               !pending_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
        }
    }
    // The bells for this frame; the count starts again from 0.
    int take() { return pending_.exchange(0, std::memory_order_relaxed); }
    int pending() const { return pending_.load(std::memory_order_relaxed); }

  private:
    std::atomic<int> pending_{0};
};

}  // namespace ravelbox
