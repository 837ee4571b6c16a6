#include "pc/timer_device.h"

#include "pc/interrupts.h"

namespace ravelbox {

namespace {

constexpr std::int64_t pit_hz = 1193182;
constexpr std::int64_t pit_divisor = 65536;
constexpr std::int64_t ns_per_s = 1'000'000'000;
// A tick is 65536 / 1193182 s: a whole number of nanoseconds and a remainder.
constexpr std::int64_t whole_ns = pit_divisor * ns_per_s / pit_hz;
constexpr std::int64_t remainder_ns = pit_divisor * ns_per_s % pit_hz;

// After a long stall (the process stopped), the ticks missed are not
// delivered in a burst: the timer starts counting afresh.
constexpr std::int64_t max_late_ticks = 18;

}  // namespace

std::chrono::nanoseconds tick_time(std::int64_t n) {
    // n * (whole + remainder / hz) without overflowing for centuries.
    return std::chrono::nanoseconds(n * whole_ns + n / pit_hz * remainder_ns +
                                    n % pit_hz * remainder_ns / pit_hz);
}

void timer_device::start() {
    stop();
    std::lock_guard lifecycle(lifecycle_);
    stop_wanted_ = false;
    thread_ = std::thread([this] { run(); });
}

void timer_device::stop() {
    std::lock_guard lifecycle(lifecycle_);
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_wanted_ = true;
    }
    wake_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void timer_device::run() {
    using clock = std::chrono::steady_clock;
    auto origin = clock::now();
    std::int64_t n = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        auto deadline = origin + tick_time(n + 1);
        if (wake_.wait_until(lock, deadline, [this] { return stop_wanted_; })) return;
        auto now = clock::now();
        if (now < deadline) continue;  // woken early
        ++n;
        lock.unlock();
        raise_interrupt(interrupt::user_tick);
        lock.lock();
        if (now - deadline > tick_time(max_late_ticks)) {
            origin = now;
            n = 0;
        }
    }
}

}  // namespace ravelbox
