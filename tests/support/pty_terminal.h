// A pseudo-terminal (80x25 unless told) whose master side a thread drains,
// as a fast terminal emulator would, unless told to stop reading (a terminal
// that does not keep up). The slave side is what the program under test gets.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace ravelbox {

class pty_terminal {
  public:
    explicit pty_terminal(unsigned short columns = 80, unsigned short rows = 25) {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
    }
    ~pty_terminal() {
        stop_draining();
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }

    void start_draining() {
        draining = true;
        reader = std::thread([this] {
            char chunk[4096];
            while (draining.load()) {
                if (!reading.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                ssize_t n = read(master, chunk, sizeof chunk);
                if (n <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                received.fetch_add(n);
                std::lock_guard lock(mutex);
                if (tail.size() > 1 << 16) tail.erase(0, tail.size() - 4096);
                tail.append(chunk, static_cast<std::size_t>(n));
            }
        });
    }
    void stop_draining() {
        draining = false;
        if (reader.joinable()) reader.join();
    }
    void type(const std::string& bytes) const {
        ssize_t n = write(master, bytes.data(), bytes.size());
        (void)n;
    }
    // The slave side's mode: what the shell gets back.
    termios mode() const {
        termios now{};
        tcgetattr(slave, &now);
        return now;
    }
    std::string last_output() {
        std::lock_guard lock(mutex);
        return tail;
    }

    int master = -1;
    int slave = -1;
    std::atomic<bool> reading{true};
    std::atomic<long> received{0};

  private:
    std::atomic<bool> draining{false};
    std::thread reader;
    std::mutex mutex;
    std::string tail;
};

}  // namespace ravelbox
