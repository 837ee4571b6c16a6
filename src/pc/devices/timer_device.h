// The timer: a thread that raises interrupt 1Ch 1193182 / 65536 times a
// second (18.2065 Hz), each tick on its own absolute deadline so that the
// rate does not drift. While the program waits for a key nothing can read
// the tick counter, so the timer sleeps and, before the program goes on,
// gives every tick that fell due meanwhile in one go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ravelbox {

// The time of tick n after the start, exact to the nanosecond.
std::chrono::nanoseconds tick_time(std::int64_t n);

// Which ticks are due: tick n falls due at origin + tick_time(n).
class tick_schedule {
  public:
    explicit tick_schedule(std::int64_t origin_ns = 0) : origin_ns_(origin_ns) {}

    // When the next tick not yet given falls due.
    std::int64_t next_due_ns() const;
    // The ticks due by `now_ns` and not given before; they count as given.
    std::int64_t take_due(std::int64_t now_ns);
    // The next tick counts as given: the running timer's, one at a time.
    void give_next() { ++given_; }
    // Counts afresh from `now_ns`: the ticks missed are dropped.
    void restart(std::int64_t now_ns);

  private:
    std::int64_t origin_ns_;
    std::int64_t given_ = 0;
};

class timer_device {
  public:
    timer_device() = default;
    ~timer_device() { stop(); }
    timer_device(const timer_device&) = delete;
    timer_device& operator=(const timer_device&) = delete;

    void start();
    void stop();

    // The program waits for a key: no tick until resume.
    void pause();
    // The program goes on: raises every tick that fell due since the pause,
    // on the caller's thread before it returns, then ticks on as before.
    void resume();

  private:
    void run();

    std::mutex lifecycle_;  // start and stop may come from two threads at once
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_wanted_ = false;
    bool paused_ = false;
    tick_schedule schedule_;
};

}  // namespace ravelbox
