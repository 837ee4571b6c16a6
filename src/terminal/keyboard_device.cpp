#include "terminal/keyboard_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/devices/interrupts.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {

// Needs the mode saved before raw mode, which clears ISIG and would yield -1 for both.
signal_characters signal_characters_of(const termios& mode) {
    signal_characters signals;
    if ((mode.c_lflag & ISIG) == 0) return signals;
    // A disabled slot holds _POSIX_VDISABLE, 0 on Linux, which would match a NUL byte from the
    // terminal; -1 matches no byte.
    auto character = [](cc_t c) { return c == _POSIX_VDISABLE ? -1 : static_cast<int>(c); };
    signals.interrupt = character(mode.c_cc[VINTR]);
    signals.suspend = character(mode.c_cc[VSUSP]);
    return signals;
}

bool bell_limiter::allow(clock::time_point now) {
    // A refused bell leaves last_ alone, so a steady flood still rings once per interval.
    if (rung_ && now - last_ < interval) return false;
    rung_ = true;
    last_ = now;
    return true;
}

int keyboard_device::start(int fd, signal_characters signals, events on) {
    stop();
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
    wake_read_ = pipe_fds[0];
    wake_write_ = pipe_fds[1];
    fd_ = fd;
    signals_ = signals;
    on_ = std::move(on);
    bells_ = bell_limiter{};
    {
        std::lock_guard lock(queue_mutex_);
        queue_head_ = queue_size_ = 0;
    }
    const int error = start_thread(thread_, [this] { run(); });
    // With no joinable thread stop returns early, so the pipe must be closed here.
    if (error != 0) close_wake_pipe();
    return error;
}

void keyboard_device::stop() {
    if (!thread_.joinable()) return;
    char wake = 1;
    ssize_t ignored = ::write(wake_write_, &wake, 1);
    (void)ignored;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
    close_wake_pipe();
}

void keyboard_device::close_wake_pipe() {
    ::close(wake_read_);
    ::close(wake_write_);
    wake_read_ = wake_write_ = -1;
}

void keyboard_device::refill() {
    std::lock_guard lock(queue_mutex_);
    move_up();
}

void keyboard_device::discard() {
    // One lock covers both clears, so no queued key can move up between them.
    std::lock_guard lock(queue_mutex_);
    queue_head_ = queue_size_ = 0;
    keyboard_buffer.clear();
}

void keyboard_device::move_up() {
    // A refused push leaves the key at the head, so order holds for the next call.
    while (queue_size_ > 0 && keyboard_buffer.push(queue_[queue_head_])) {
        queue_head_ = (queue_head_ + 1) % queue_capacity;
        --queue_size_;
    }
}

void keyboard_device::queue_key(key_word key) {
    std::lock_guard lock(queue_mutex_);
    if (queue_size_ == queue_capacity) {
        move_up();  // the program may have made room meanwhile
        if (queue_size_ == queue_capacity) {
            // The bell callback runs with queue_mutex_ held, so it must not call refill or
            // discard.
            ring_bell();
            return;
        }
    }
    // The tail wraps: head 4095 with 2 keys queued gives slot 1. A new key goes behind the older
    // ones even when the buffer has room.
    queue_[(queue_head_ + queue_size_) % queue_capacity] = key;
    ++queue_size_;
    move_up();
}

void keyboard_device::ring_bell() {
    if (bells_.allow(bell_limiter::clock::now())) on_.bell();
}

void keyboard_device::act_on(const key_event& key) {
    switch (key.action) {
        case key_action::key:
            if (on_.covered && on_.covered()) return ring_bell();
            return queue_key(key.key);
        case key_action::ctrl_break:
            return raise_interrupt(interrupt::ctrl_break);
        case key_action::suspend:
            return on_.suspend();
        case key_action::not_in_cp437:
            return ring_bell();
    }
}

void keyboard_device::run() {
    timed_key_decoder decoder(signals_);
    std::vector<key_event> keys;
    char bytes[256];
    for (;;) {
        pollfd fds[2] = {
            {fd_,        POLLIN, 0},
            {wake_read_, POLLIN, 0}
        };
        int ready = ::poll(fds, 2, decoder.wait_ms(timed_key_decoder::clock::now()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {  // the terminal cannot be waited on: as good as gone
            on_.input_ended();
            return;
        }
        if (fds[1].revents != 0) return;
        keys.clear();
        if (ready == 0) {
            decoder.expire(timed_key_decoder::clock::now(), keys);
        } else {
            ssize_t n = ::read(fd_, bytes, sizeof bytes);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {  // end of input, or EIO: the terminal is gone
                on_.input_ended();
                return;
            }
            decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)),
                         timed_key_decoder::clock::now(), keys);
        }
        for (const key_event& key : keys) act_on(key);
    }
}

}  // namespace ravelbox
