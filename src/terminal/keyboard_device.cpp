#include "terminal/keyboard_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "terminal/key_decoder.h"

namespace ravelbox {

void keyboard_device::start(int fd, std::function<void()> bell, std::function<void()> input_ended) {
    stop();
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wake_read_ = pipe_fds[0];
    wake_write_ = pipe_fds[1];
    fd_ = fd;
    bell_ = std::move(bell);
    input_ended_ = std::move(input_ended);
    thread_ = std::thread([this] { run(); });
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
    ::close(wake_read_);
    ::close(wake_write_);
    wake_read_ = wake_write_ = -1;
}

void keyboard_device::run() {
    key_decoder decoder;
    std::vector<key_event> keys;
    unsigned char bytes[256];
    for (;;) {
        pollfd fds[2] = {
            {fd_,        POLLIN, 0},
            {wake_read_, POLLIN, 0}
        };
        int timeout = decoder.pending() ? key_decoder::escape_timeout_ms : -1;
        int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {  // the terminal cannot be waited on: as good as gone
            input_ended_();
            return;
        }
        if (fds[1].revents != 0) return;
        keys.clear();
        if (ready == 0) {
            decoder.timeout(keys);
        } else {
            ssize_t n = ::read(fd_, bytes, sizeof bytes);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {  // end of input, or EIO: the terminal is gone
                input_ended_();
                return;
            }
            for (ssize_t i = 0; i < n; ++i) decoder.feed(bytes[i], keys);
        }
        for (const key_event& key : keys) {
            if (key.ctrl_break)
                raise_interrupt(interrupt::ctrl_break);
            else if (!keyboard_buffer.push(key.key))
                bell_();
        }
    }
}

}  // namespace ravelbox
