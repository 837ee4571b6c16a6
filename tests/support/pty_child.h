// A child process on a pseudo-terminal (support/pty_terminal.h), with that
// terminal as its controlling terminal: a function of the test's own, or a
// program run as a user's terminal would run it; its end, timed. For the
// tests of the host machine beside it: a line channel between the test and
// the child, a page to draw and the terminal's mode compared.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace ravelbox::pty_test {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Lines between the test and the child, on two pipes of their own: the
// terminal is the display thread's alone.
class channel {
  public:
    channel();
    ~channel();
    channel(const channel&) = delete;
    channel& operator=(const channel&) = delete;
    // In the test, after the fork: the child's ends closed, so that a child
    // that dies is heard at once as the end of its pipe.
    void forked();
    void child_says(const std::string& line) const { send(up_write, line); }
    void test_says(const std::string& line) const { send(down_write, line); }
    std::string child_hears(std::chrono::milliseconds limit) { return next(down_read, limit); }
    std::string test_hears(std::chrono::milliseconds limit) { return next(up_read, limit); }

  private:
    static void send(int fd, const std::string& line);
    // The next line, or "" when none comes within `limit`.
    std::string next(int fd, std::chrono::milliseconds limit);

    int up_read = -1;
    int up_write = -1;
    int down_read = -1;
    int down_write = -1;
    std::string up_buffer;
    std::string down_buffer;
};

// Runs `program` in a child on the pty's slave side as its controlling
// terminal (standard input and output; standard error stays the test's),
// TERM=xterm-256color and COLORTERM=truecolor; its return value is the exit
// code.
pid_t start_child(pty_terminal& terminal, const std::function<int()>& program);

struct child_end {
    bool ended = false;  // by itself, within the limit
    int status = 0;      // as from waitpid
    double cpu_seconds = 0;
    steady::time_point at;  // when it was seen to end
};

// Waits for the child to end; kills it at `limit`.
child_end wait_child(pid_t pid, std::chrono::milliseconds limit);

// A program run on a pseudo-terminal of its own, its transcript kept, as a
// user's terminal would run it: standard input, output and error on the
// terminal, TERM=xterm-256color and COLORTERM unset, so that it draws in 16
// colours. Waited for (killed after 2 s) when it goes.
class pty_program {
  public:
    pty_program(const std::string& path, const std::vector<std::string>& args,
                unsigned short columns = 80, unsigned short rows = 25);
    ~pty_program();
    pty_program(const pty_program&) = delete;
    pty_program& operator=(const pty_program&) = delete;

    child_end wait_exit(std::chrono::milliseconds limit);

    pty_terminal terminal;
    steady::time_point started;
    pid_t pid = -1;

  private:
    bool reaped_ = false;
};

// A page of characters 0x20 to 0x7E from a fixed-seed generator: the
// character key and the cell key then order it alike.
void fill_page(std::uint32_t seed, int count);

// The terminal stops reading: returns once the program's writes no longer get
// through, with what the terminal had received by then; -1 if they still do
// after 30 s. Without the slave side kept (pty_program), once the terminal
// has stopped reading.
long stall(pty_terminal& terminal);

bool same_mode(const termios& a, const termios& b);

}  // namespace ravelbox::pty_test
