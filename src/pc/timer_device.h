// The timer: a thread that raises interrupt 1Ch 1193182 / 65536 times a
// second (18.2065 Hz), each tick on its own absolute deadline so that the
// rate does not drift.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ravelbox {

// The time of tick n after the start, exact to the nanosecond.
std::chrono::nanoseconds tick_time(std::int64_t n);

class timer_device {
  public:
    timer_device() = default;
    ~timer_device() { stop(); }
    timer_device(const timer_device&) = delete;
    timer_device& operator=(const timer_device&) = delete;

    void start();
    void stop();

  private:
    void run();

    std::mutex lifecycle_;  // start and stop may come from two threads at once
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_wanted_ = false;
};

}  // namespace ravelbox
