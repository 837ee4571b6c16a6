#include "terminal/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/terminal_mode.h"

namespace ravelbox {

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bounds how long a sleeping poll can miss a deadline that another thread sets meanwhile.
constexpr int poll_slice_ms = 50;

extern "C" void on_write_interrupt(int) {}

}  // namespace

bool terminal_writer::deadline_passed() const {
    return now_ns() >= deadline_ns_.load(std::memory_order_acquire);
}

void terminal_writer::give_up_after(std::chrono::milliseconds grace) {
    deadline_ns_.store(now_ns() + std::chrono::nanoseconds(grace).count(),
                       std::memory_order_release);
}

void terminal_writer::wait_forever() {
    deadline_ns_.store(INT64_MAX, std::memory_order_release);
}

bool terminal_writer::write_all(std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            if (data.empty()) break;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;  // EIO: gone
        }
        // Checked only after an attempt, so data the terminal takes in one write succeeds even
        // past the deadline.
        if (deadline_passed()) return false;
        if (n > 0 || errno == EINTR) continue;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, poll_slice_ms) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

bool terminal_writer::write_ready(std::string& pending) {
    const int flags = ::fcntl(fd_, F_GETFL);
    const bool blocks = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (blocks) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) return true;
    }
    // A little at a time, so that a write that has to wait waits for little.
    constexpr std::size_t blocking_slice = 256;
    const std::size_t size = blocks ? std::min(pending.size(), blocking_slice) : pending.size();
    const ssize_t n = size == 0 ? 0 : ::write(fd_, pending.data(), size);
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
    return n > 0 || size == 0 ||
           (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK));
}

void terminal_writer::discard_unread() {
    ::tcflush(fd_, TCOFLUSH);
}

void terminal_writer::leave_screen(std::string& out) {
    out += leave_screen_bytes;
    if (write_all(out)) return;
    discard_unread();
    give_up_after(way_back_grace);
    write_all(cut_leave_screen_bytes);
}

void install_write_interrupt() {
    struct sigaction action {};
    action.sa_handler = on_write_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the write returns
    ::sigaction(write_interrupt_signal, &action, nullptr);
}

int open_terminal_output(bool reopen) {
    if (const char* name = reopen ? ::ttyname(STDOUT_FILENO) : nullptr) {
        int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
    }
    // A duplicate shares its status flags with standard output, so O_NONBLOCK is not set on it;
    // the 3 keeps it off the standard streams' numbers.
    return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

}  // namespace ravelbox
