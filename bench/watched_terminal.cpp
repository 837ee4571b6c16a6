/*
 * Opens a pseudo-terminal, lets the display device draw into its slave side, and counts the bytes
 * a thread drains from the master side.
 */
#include "watched_terminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "pc/video.h"

namespace ravelbox::bench {

watched_terminal::watched_terminal() {
    winsize size{};
    size.ws_row = screen_rows;
    size.ws_col = screen_columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    drain_ = std::thread([this] {
        char buffer[65536];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            // The 100 ms limit lets an idle thread notice stopping_.
            if (poll(&p, 1, 100) < 0 && errno != EINTR) return;
            if (p.revents & (POLLHUP | POLLERR)) return;
            if (!(p.revents & POLLIN)) {
                if (stopping_.load()) return;
                continue;
            }
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            bytes_.fetch_add(static_cast<std::size_t>(n), std::memory_order_relaxed);
        }
    });
    display_.start(slave_, colour_mode::ansi16);
}

// The display stops before its descriptor closes, and the drain thread is joined before the master
// side it reads is closed.
watched_terminal::~watched_terminal() {
    display_.stop();
    stopping_.store(true);
    close(slave_);
    drain_.join();
    close(master_);
}

}  // namespace ravelbox::bench
