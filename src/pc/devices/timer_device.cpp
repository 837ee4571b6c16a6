#include "pc/devices/timer_device.h"

#include "pc/devices/interrupts.h"

namespace ravelbox {

namespace {

constexpr std::int64_t pit_hz = 1193182;
constexpr std::int64_t pit_divisor = 65536;
constexpr std::int64_t ns_per_s = 1'000'000'000;
// A tick is 65536 / 1193182 s: a whole number of nanoseconds and a remainder.
constexpr std::int64_t whole_ns = pit_divisor * ns_per_s / pit_hz;
constexpr std::int64_t remainder_ns = pit_divisor * ns_per_s % pit_hz;

// After a long stall of the running timer (the process stopped), the ticks
// missed are not delivered in a burst: the timer starts counting afresh.
constexpr std::int64_t max_late_ticks = 18;

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::chrono::nanoseconds tick_time(std::int64_t n) {
    // n * (whole + remainder / hz) without overflowing for centuries.
    return std::chrono::nanoseconds(n * whole_ns + n / pit_hz * remainder_ns +
                                    n % pit_hz * remainder_ns / pit_hz);
}

std::int64_t tick_schedule::next_due_ns() const {
    return origin_ns_ + tick_time(given_ + 1).count();
}

std::int64_t tick_schedule::take_due(std::int64_t now_ns) {
    const std::int64_t elapsed = now_ns - origin_ns_;
    if (elapsed < tick_time(given_ + 1).count()) return 0;
    // A tick is a little longer than whole_ns, so this is the last tick due
    // or a few past it.
    std::int64_t n = elapsed / whole_ns;
    while (tick_time(n).count() > elapsed) --n;
    const std::int64_t due = n - given_;
    given_ = n;
    return due;
}

void tick_schedule::restart(std::int64_t now_ns) {
    origin_ns_ = now_ns;
    given_ = 0;
}

void timer_device::start() {
    stop();
    std::lock_guard lifecycle(lifecycle_);
    stop_wanted_ = false;
    paused_ = false;
    schedule_.restart(steady_now_ns());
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

void timer_device::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void timer_device::resume() {
    {
        std::lock_guard lock(mutex_);
        if (!paused_) return;
        paused_ = false;
        // Under the lock: the thread cannot give the same ticks again.
        const std::int64_t due = schedule_.take_due(steady_now_ns());
        if (due > 0 && !stop_wanted_)
            raise_interrupt(interrupt::user_tick, static_cast<std::uint32_t>(due));
    }
    wake_.notify_all();
}

void timer_device::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (paused_) {
            wake_.wait(lock, [this] { return stop_wanted_ || !paused_; });
            if (stop_wanted_) return;
            continue;
        }
        const auto deadline = std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(schedule_.next_due_ns()));
        if (wake_.wait_until(lock, deadline, [this] { return stop_wanted_ || paused_; })) {
            if (stop_wanted_) return;
            continue;
        }
        // Read again: a resume while this thread waited for the lock may
        // have given the tick already.
        const std::int64_t due = schedule_.next_due_ns();
        const std::int64_t now = steady_now_ns();
        if (now < due) continue;
        const std::int64_t late = now - due;
        schedule_.give_next();
        lock.unlock();
        raise_interrupt(interrupt::user_tick);
        lock.lock();
        if (late > tick_time(max_late_ticks).count()) schedule_.restart(now);
    }
}

}  // namespace ravelbox
