#include "terminal/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ravelbox {

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int poll_slice_ms = 50;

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
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // EIO: gone
        if (deadline_passed()) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, poll_slice_ms) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

int open_terminal_output() {
    if (const char* name = ::ttyname(STDOUT_FILENO)) {
        int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
    }
    return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

}  // namespace ravelbox
