/*
 * Runs a child on a pseudo-terminal, either a forked function or an executed program, and waits
 * for its end against a deadline. Both ways fork first and then make the slave side the child's
 * controlling terminal; wait_child reaps the child and records how it ended. The channel carries
 * lines past the terminal on two pipes, and its forked call belongs in the test process after the
 * fork.
 */
#include "support/pty_child.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "pc/devices/video.h"

extern char** environ;

namespace ravelbox::pty_test {

channel::channel() {
    int up[2];
    int down[2];
    if (pipe(up) == 0 && pipe(down) == 0) {
        up_read = up[0];
        up_write = up[1];
        down_read = down[0];
        down_write = down[1];
    }
}

channel::~channel() {
    for (int fd : {up_read, up_write, down_read, down_write})
        if (fd >= 0) close(fd);
}

void channel::forked() {
    close(up_write);
    close(down_read);
    // Marked as closed so the destructor does not close these numbers again, when they may belong
    // to other files.
    up_write = down_read = -1;
}

void channel::send(int fd, const std::string& line) {
    std::string text = line + "\n";
    ssize_t n = write(fd, text.data(), text.size());
    (void)n;
}

// Bytes after the first newline stay buffered for the next call: if one read brings "a\nb\n", this
// call returns "a" and the next returns "b" without reading. The end of the pipe also gives "", as
// does an empty line.
std::string channel::next(int fd, std::chrono::milliseconds limit) {
    std::string& buffer = fd == up_read ? up_buffer : down_buffer;
    auto deadline = steady::now() + limit;
    for (;;) {
        std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
        if (left <= 0ms) return "";
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the fixed deadline decides when
        // to give up.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[256];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return "";
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

namespace {

// In the child: the slave side becomes the controlling terminal and the
// standard streams.
void take_terminal(const pty_terminal& terminal, bool errors_too) {
    // Only a session leader without a controlling terminal can take one, so the new session comes
    // before TIOCSCTTY.
    setsid();
    ioctl(terminal.slave, TIOCSCTTY, 0);
    dup2(terminal.slave, STDIN_FILENO);
    dup2(terminal.slave, STDOUT_FILENO);
    if (errors_too) dup2(terminal.slave, STDERR_FILENO);
    close(terminal.master);
}

}  // namespace

pid_t start_child(pty_terminal& terminal, const std::function<int()>& program) {
    // What the test runner has printed but not flushed would otherwise go out
    // again from the child, onto the terminal, when its way out flushes stdio.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    take_terminal(terminal, false);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    // Leaves without exit handlers or static destructors, which belong to the test runner in the
    // parent.
    std::_Exit(program());
}

child_end wait_child(pid_t pid, std::chrono::milliseconds limit) {
    child_end end;
    // The child's end wakes a poll on its pidfd at once; without one, a
    // fine poll of its state.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = steady::now() + limit;
    for (;;) {
        rusage usage{};
        // Asked before the deadline is looked at, so a child that has already ended counts as
        // ended even with a limit of 0.
        if (wait4(pid, &end.status, WNOHANG, &usage) == pid) {
            end.at = steady::now();
            end.ended = true;
            end.cpu_seconds =
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            break;
        }
        const auto left = deadline - steady::now();
        if (left <= 0ms) {
            // The blocking wait after the kill leaves no zombie. On this path ended stays false
            // and cpu_seconds stays 0.
            kill(pid, SIGKILL);
            waitpid(pid, &end.status, 0);
            end.at = steady::now();
            break;
        }
        if (ended >= 0) {
            pollfd p{ended, POLLIN, 0};
            // Rounded up: with 0.4 ms left, rounding down would give poll a timeout of 0 and spin
            // until the deadline.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left);
            poll(&p, 1, static_cast<int>(std::min<long>(wait.count(), 1000)));
        } else {
            std::this_thread::sleep_for(200us);
        }
    }
    if (ended >= 0) close(ended);
    return end;
}

pty_program::pty_program(const std::string& path, const std::vector<std::string>& args,
                         unsigned short columns, unsigned short rows)
    : terminal(columns, rows) {
    if (terminal.master < 0) throw std::runtime_error("openpty failed");
    // Made before the fork: the child only execs.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("TERM=") || entry.starts_with("COLORTERM=")) continue;
        environment.emplace_back(entry);
    }
    environment.emplace_back("TERM=xterm-256color");
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // These pointers lead into the strings of environment, so it must not grow from here on:
    // moving the strings could leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    started = steady::now();
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        take_terminal(terminal, true);
        close(terminal.slave);
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; the test then sees exit code 127, as a shell gives for a
        // command not found.
        _exit(127);
    }
    terminal.release_slave();
    terminal.start_draining(pty_terminal::keeping::transcript);
}

pty_program::~pty_program() {
    // A child already waited for is not waited for again, since its pid may by then name another
    // process.
    if (!reaped_) wait_exit(2s);
}

child_end pty_program::wait_exit(std::chrono::milliseconds limit) {
    reaped_ = true;
    return wait_child(pid, limit);
}

void fill_page(std::uint32_t seed, int count) {
    for (int cell = 0; cell < count; ++cell) {
        // Unsigned arithmetic wraps, so a seed gives the same page every time. The upper half is
        // used because the low bits of such a generator repeat quickly. Seed 0 becomes 12345,
        // whose upper half is 0, so the first cell is a space; remainder 94 gives 0x7E.
        seed = seed * 1103515245u + 12345u;
        poke_video(2 * cell, static_cast<std::uint8_t>(0x20 + (seed >> 16) % 95));
        poke_video(2 * cell + 1, 0x70);
    }
}

long stall(pty_terminal& terminal) {
    terminal.stop_reading();
    if (terminal.slave < 0) return terminal.received.load();
    // The queue towards the master is full once the slave side has no room
    // left: the program's next write waits.
    for (const auto deadline = steady::now() + 30s; steady::now() < deadline;) {
        pollfd p{terminal.slave, POLLOUT, 0};
        // A zero timeout only asks whether there is room now; the count is read after the queue
        // has been seen full.
        if (poll(&p, 1, 0) == 0) return terminal.received.load();
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

bool same_mode(const termios& a, const termios& b) {
    // Compared field by field, as padding in the whole structure could differ between equal modes.
    // The line speeds are not compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace ravelbox::pty_test
