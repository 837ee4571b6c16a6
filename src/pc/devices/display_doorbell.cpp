/*
 * One mutex guards the state, and each piece of news raises the generation and wakes the waiters.
 * A caller passes wait() the generation it got from news(), so news arriving between the two calls
 * ends the wait at once instead of being missed.
 */
#include "pc/devices/display_doorbell.h"

namespace ravelbox {

void display_doorbell::publish() {
    ++state_.generation;
    news_.notify_all();
}

void display_doorbell::ring() {
    std::lock_guard lock(mutex_);
    if (state_.changed) return;  // the display knows already
    state_.changed = true;
    publish();
}

void display_doorbell::program_waits() {
    std::lock_guard lock(mutex_);
    if (!state_.changed || state_.settled) return;
    state_.settled = true;
    publish();
}

void display_doorbell::begin_watch() {
    std::lock_guard lock(mutex_);
    // Watches may overlap: only the first to begin and the last to end change the flag.
    if (watchers_++ > 0) return;
    state_.watched = true;
    publish();
}

void display_doorbell::end_watch() {
    std::lock_guard lock(mutex_);
    if (--watchers_ > 0) return;
    state_.watched = false;
    // Set here directly, since ring() would lock the mutex this thread already holds.
    state_.changed = true;
    publish();
}

void display_doorbell::wake() {
    std::lock_guard lock(mutex_);
    publish();
}

display_news display_doorbell::news() {
    std::lock_guard lock(mutex_);
    return state_;
}

void display_doorbell::wait(std::uint64_t seen, clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    auto has_news = [&] { return state_.generation != seen; };
    if (deadline == clock::time_point::max())
        news_.wait(lock, has_news);
    else
        news_.wait_until(lock, deadline, has_news);
}

void display_doorbell::take_changes() {
    std::lock_guard lock(mutex_);
    state_.changed = false;
    state_.settled = false;
}

void display_doorbell::reset() {
    std::lock_guard lock(mutex_);
    state_.changed = state_.settled = state_.watched = false;
    watchers_ = 0;
    // The generation is not set back, so a waiter still sees it differ.
    publish();
}

}  // namespace ravelbox
