// The program's side in a child process on the test's pseudo-terminal
// (support/pty_terminal.h), for the tests of the host machine: a line channel
// between the test and the child beside the terminal, the child's start and
// end, a page to draw and the terminal's mode compared.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "pc/devices/video.h"
#include "support/pty_terminal.h"

namespace ravelbox::pty_test {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Lines between the test and the child, on two pipes of their own: the
// terminal is the display thread's alone.
class channel {
  public:
    channel() {
        int up[2];
        int down[2];
        if (pipe(up) == 0 && pipe(down) == 0) {
            up_read = up[0];
            up_write = up[1];
            down_read = down[0];
            down_write = down[1];
        }
    }
    ~channel() {
        for (int fd : {up_read, up_write, down_read, down_write})
            if (fd >= 0) close(fd);
    }
    // In the test, after the fork: the child's ends closed, so that a child
    // that dies is heard at once as the end of its pipe.
    void forked() {
        close(up_write);
        close(down_read);
        up_write = down_read = -1;
    }
    void child_says(const std::string& line) const { send(up_write, line); }
    void test_says(const std::string& line) const { send(down_write, line); }
    std::string child_hears(std::chrono::milliseconds limit) { return next(down_read, limit); }
    std::string test_hears(std::chrono::milliseconds limit) { return next(up_read, limit); }

  private:
    static void send(int fd, const std::string& line) {
        std::string text = line + "\n";
        ssize_t n = write(fd, text.data(), text.size());
        (void)n;
    }
    // The next line, or "" when none comes within `limit`.
    std::string next(int fd, std::chrono::milliseconds limit) {
        std::string& buffer = fd == up_read ? up_buffer : down_buffer;
        auto deadline = steady::now() + limit;
        for (;;) {
            std::size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
            if (left <= 0ms) return "";
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int up_read = -1;
    int up_write = -1;
    int down_read = -1;
    int down_write = -1;
    std::string up_buffer;
    std::string down_buffer;
};

// Runs `program` in a child on the pty's slave side as its controlling
// terminal; its return value is the exit code.
inline pid_t start_child(pty_terminal& terminal, const std::function<int()>& program) {
    // What the test runner has printed but not flushed would otherwise go out
    // again from the child, onto the terminal, when its way out flushes stdio.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
    ioctl(terminal.slave, TIOCSCTTY, 0);
    dup2(terminal.slave, STDIN_FILENO);
    dup2(terminal.slave, STDOUT_FILENO);
    close(terminal.master);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    std::_Exit(program());
}

struct child_end {
    bool ended = false;
    int status = 0;
    double cpu_seconds = 0;
};

inline child_end wait_child(pid_t pid, std::chrono::seconds limit) {
    child_end end;
    auto deadline = steady::now() + limit;
    while (steady::now() < deadline) {
        rusage usage{};
        pid_t done = wait4(pid, &end.status, WNOHANG, &usage);
        if (done == pid) {
            end.ended = true;
            end.cpu_seconds =
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            return end;
        }
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &end.status, 0);
    return end;
}

// A page of characters 0x20 to 0x7E from a fixed-seed generator: the
// character key and the cell key then order it alike.
inline void fill_page(std::uint32_t seed, int count) {
    for (int cell = 0; cell < count; ++cell) {
        seed = seed * 1103515245u + 12345u;
        poke_video(2 * cell, static_cast<std::uint8_t>(0x20 + (seed >> 16) % 95));
        poke_video(2 * cell + 1, 0x70);
    }
}

// The terminal stops reading: returns once the program's writes no longer get
// through, with what the terminal had received by then.
inline long stall(pty_terminal& terminal) {
    terminal.reading = false;
    long seen = -1;
    while (terminal.received.load() != seen) {
        seen = terminal.received.load();
        std::this_thread::sleep_for(300ms);
    }
    return seen;
}

inline bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
}  // namespace ravelbox::pty_test
