#include "support/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ravelbox {

pty_terminal::pty_terminal(unsigned short columns, unsigned short rows)
    : columns_(columns), rows_(rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
}

pty_terminal::~pty_terminal() {
    // The thread polls and reads master, so it has to be joined before the descriptors close.
    stop_draining();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

void pty_terminal::start_draining(keeping kept) {
    // The screen watching the real program takes what it does not model
    // (CAN, the end of a synchronized update on leaving) in its stride.
    if (kept == keeping::transcript) screen_.emplace(columns_, rows_, nullptr);
    // Set before the thread exists, because drain returns as soon as it sees false.
    draining_ = true;
    reader_ = std::thread([this] { drain(); });
}

void pty_terminal::stop_draining() {
    draining_ = false;
    // drain looks at the flag again after at most a 20 ms poll or a 5 ms pause, so the join needs
    // no output to arrive. A repeated call finds nothing to join.
    if (reader_.joinable()) reader_.join();
}

void pty_terminal::settle() {
    stop_draining();
    char chunk[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        std::lock_guard lock(mutex_);
        take(std::string_view(chunk, static_cast<std::size_t>(n)), pty_clock::now());
    }
}

void pty_terminal::stop_reading() {
    std::unique_lock lock(mutex_);
    reading = false;
    // A count that moves on from here proves that the thread saw the flag down and is not in the
    // middle of a read. With no thread draining, the wait ends at once.
    const long seen = pauses_seen_;
    changed_.wait(lock, [&] { return pauses_seen_ != seen || closed_ || !draining_.load(); });
}

void pty_terminal::drain() {
    char chunk[4096];
    while (draining_.load()) {
        if (!reading.load()) {
            std::unique_lock lock(mutex_);
            ++pauses_seen_;
            changed_.notify_all();
            // Gives up the mutex while paused. Nothing notifies when `reading` turns true again,
            // so the short limit is what gets it noticed.
            changed_.wait_for(lock, std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master, chunk, sizeof chunk);
        // Taken before the lock, so that waiting for the mutex does not make the arrival look
        // later.
        const auto now = pty_clock::now();
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        std::lock_guard lock(mutex_);
        if (n <= 0) {  // EIO: no slave side is open any more
            closed_ = true;
            changed_.notify_all();
            return;
        }
        take(std::string_view(chunk, static_cast<std::size_t>(n)), now);
    }
}

void pty_terminal::take(std::string_view bytes, pty_clock::time_point now) {
    received.fetch_add(static_cast<long>(bytes.size()));
    // Cut only once past 65536 bytes, and then to the last 4096, so that most appends move
    // nothing.
    if (tail_.size() > 1 << 16) tail_.erase(0, tail_.size() - 4096);
    tail_.append(bytes);
    if (screen_) {
        log_.append(bytes);
        // Reads of 10 and then 5 bytes are stored as ends 10 and 15: ascending, as the binary
        // search in arrival_of needs.
        reads_.emplace_back(log_.size(), now);
        screen_->feed(bytes);
    }
    changed_.notify_all();
}

void pty_terminal::type(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t n = write(master, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

termios pty_terminal::mode() const {
    termios now{};
    tcgetattr(slave, &now);
    return now;
}

std::string pty_terminal::last_output() {
    std::lock_guard lock(mutex_);
    return tail_;
}

void pty_terminal::release_slave() {
    if (slave >= 0) close(slave);
    slave = -1;
}

pty_clock::time_point pty_terminal::arrival_of(std::size_t end) const {
    // The first read that reaches `end`: with ends 10 and 15, an `end` of 12 gives the second
    // read's time. Callers hold mutex_.
    auto it = std::lower_bound(reads_.begin(), reads_.end(), end,
                               [](const auto& r, std::size_t offset) { return r.first < offset; });
    return it == reads_.end() ? pty_clock::now() : it->second;
}

std::optional<pty_clock::time_point> pty_terminal::wait_for_text(std::string_view text,
                                                                 std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!screen_) return std::nullopt;
    const auto deadline = pty_clock::now() + limit;
    while (!screen_->shows(text)) {
        if (closed_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (screen_->shows(text)) break;
            return std::nullopt;
        }
    }
    return reads_.empty() ? pty_clock::now() : reads_.back().second;
}

std::string pty_terminal::screen_row(int r) {
    std::lock_guard lock(mutex_);
    return screen_ ? screen_->row_text(r) : std::string();
}

std::optional<pty_clock::time_point> pty_terminal::wait_for_bytes(std::string_view bytes,
                                                                  std::size_t from,
                                                                  std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const auto deadline = pty_clock::now() + limit;
    for (;;) {
        // Searches again from `from`, not from the newest bytes, so a sequence split between two
        // reads is found.
        std::size_t at = log_.find(bytes, from);
        if (at != std::string::npos) return arrival_of(at + bytes.size());
        if (closed_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            at = log_.find(bytes, from);
            if (at != std::string::npos) return arrival_of(at + bytes.size());
            return std::nullopt;
        }
    }
}

std::vector<pty_clock::time_point> pty_terminal::arrivals_of(std::string_view bytes,
                                                             std::size_t from) {
    std::lock_guard lock(mutex_);
    std::vector<pty_clock::time_point> times;
    for (std::size_t at = log_.find(bytes, from); at != std::string::npos;
         at = log_.find(bytes, at + bytes.size()))
        times.push_back(arrival_of(at + bytes.size()));
    return times;
}

}  // namespace ravelbox
