// The watch on a real pseudo-terminal, in a child of its own: a key whose
// bytes come apart, a terminal that has stopped reading, every signal that
// ends it, a terminal taller than any fixed bound. Whatever ends it, the
// terminal is as it was, the way back the last thing it got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lab/view/watch.h"
#include "pc/devices/display_doorbell.h"
#include "support/pty_child.h"
#include "terminal/terminal_mode.h"

namespace ravelbox::lab {
namespace {

using namespace pty_test;

constexpr auto long_wait = 20s;

// The watch of one routine on `terminal`, its transcript kept; returns once
// it has drawn its first screen.
class watch_child {
  public:
    explicit watch_child(unsigned short columns = 100, unsigned short rows = 30)
        : terminal(columns, rows), before(terminal.mode()) {
        pid = start_child(terminal, [] {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            page_image page;
            if (!load_page({}, page)) return 10;
            watch_request request;
            request.routines = {find_algorithm("quicksort")};
            return run_watch(request, page);
        });
        terminal.start_draining(pty_terminal::keeping::transcript);
        started = terminal.wait_for_text("playing", long_wait).has_value();
    }
    ~watch_child() {
        if (!reaped) wait_child(pid, 5s);
    }
    watch_child(const watch_child&) = delete;
    watch_child& operator=(const watch_child&) = delete;

    child_end end(std::chrono::milliseconds limit) {
        reaped = true;
        return wait_child(pid, limit);
    }
    bool shows(std::string_view text) {
        return terminal.wait_for_text(text, long_wait).has_value();
    }

    // Once it has ended: the last bytes the terminal got are the way back, and
    // its mode is what it was.
    void expect_restored() {
        terminal.settle();
        const std::string tail = terminal.last_output();
        ASSERT_GE(tail.size(), leave_screen_bytes.size());
        EXPECT_EQ(tail.substr(tail.size() - leave_screen_bytes.size()), leave_screen_bytes)
            << "the last bytes are not the way back";
        EXPECT_TRUE(same_mode(before, terminal.mode())) << "the terminal's mode is not as it was";
    }

    pty_terminal terminal;
    termios before;
    pid_t pid = -1;
    bool started = false;

  private:
    bool reaped = false;
};

void expect_exit_zero(const child_end& end) {
    ASSERT_TRUE(end.ended) << "the watch was still running";
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

// The lone-Escape wait (100 ms) runs from the last byte: an arrow key whose
// halves come 20 or 60 ms apart is still the arrow, not Esc (which would
// leave) and two more keys; playing, when the next frame cuts every wait
// short, and paused, right after another key. The longer split keeps 40 ms
// from the wait: under a sanitizer on a loaded machine a sleep of 90 ms
// overran it, and the lone Escape left the watch.
TEST(watch_terminal, an_arrow_key_split_by_less_than_the_escape_wait_is_one_key) {
    struct split_case {
        int gap_ms;
        bool paused;
    };
    const split_case cases[] = {
        {20, false},
        {60, false},
        {20, true },
        {60, true },
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gap_ms) + " ms" + (c.paused ? ", paused" : ", playing"));
        watch_child watch;
        ASSERT_TRUE(watch.started);
        if (c.paused) {
            watch.terminal.type(" ");
            ASSERT_TRUE(watch.shows("paused"));
            watch.terminal.type("\x1b[H");  // Home: a frame is then due at once
        }
        watch.terminal.type("\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));  // the split itself
        watch.terminal.type("[C");
        if (c.paused) {
            EXPECT_TRUE(watch.shows("ck 1/")) << "Right did not step one checkpoint";
        }
        watch.terminal.type("?");
        EXPECT_TRUE(watch.shows("the checkpoint before")) << "the watch no longer reads its keys";
        watch.terminal.type("q");
        expect_exit_zero(watch.end(5s));
        watch.expect_restored();
    }
}

void resize(const pty_terminal& terminal, unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(terminal.master, TIOCSWINSZ, &size);
}

// The terminal stops reading and its queue is filled to the brim, with NULs
// (which a terminal ignores) on a descriptor of the test's own: full once the
// line discipline's buffer on its side holds all it can (4095 bytes), so
// that nothing more drains into it, and a write no longer goes in. Then a
// resize gives the watch a whole screen to draw that cannot go in. What the
// terminal had received by then, or -1 when it never filled.
long stall_watch(pty_terminal& terminal) {
    terminal.stop_reading();
    const int probe = open(ptsname(terminal.master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return -1;
    constexpr int line_buffer_full = 4095;
    const char nothing[256]{};
    bool full = false;
    for (const auto until = steady::now() + 30s; !full && steady::now() < until;) {
        int unread = 0;
        ioctl(terminal.master, FIONREAD, &unread);
        if (write(probe, nothing, sizeof nothing) >= 0 || errno != EAGAIN) continue;
        full = unread >= line_buffer_full;
        if (!full) std::this_thread::sleep_for(1ms);  // the kernel moves it along
    }
    close(probe);
    if (!full) return -1;
    resize(terminal, 120, 40);
    return terminal.received.load();
}

// Keys the watch has no use for, typed one at a time over a few frame
// periods, each read before the next: each asks for a frame, which cannot go
// in, and the watch still reads.
bool reads_keys_meanwhile(const pty_terminal& terminal) {
    for (const auto start = steady::now(); steady::now() - start < 4 * frame_period;) {
        terminal.type("x");
        int unread = 1;
        for (const auto until = steady::now() + 2s; unread > 0 && steady::now() < until;) {
            ioctl(terminal.slave, FIONREAD, &unread);
            if (unread > 0) std::this_thread::sleep_for(1ms);
        }
        if (unread > 0) return false;
    }
    return true;
}

// A session as a restless user makes it: the terminal resized from one
// cell to far beyond any fixed bound and back, keys between, then q. The
// watch draws a notice or its panels each time, and leaves the terminal as
// it was (the sanitizer builds run this too).
TEST(watch_terminal, a_storm_of_resizes_and_keys_ends_as_it_began) {
    watch_child watch;
    ASSERT_TRUE(watch.started);
    const unsigned short sizes[][2] = {
        {1,    1  },
        {80,   24 },
        {80,   25 },
        {161,  25 },
        {80,   28 },
        {300,  100},
        {40,   200},
        {1000, 300},
        {79,   28 },
        {161,  55 },
        {2,    300},
        {100,  30 }
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& size : sizes) {
            resize(watch.terminal, size[0], size[1]);
            watch.terminal.type(round == 1 ? "." : "+");
        }
    }
    resize(watch.terminal, 100, 30);
    watch.terminal.type("?");
    EXPECT_TRUE(watch.shows("the checkpoint before")) << "the watch no longer reads its keys";
    watch.terminal.type("q");
    const child_end end = watch.end(10s);
    ASSERT_TRUE(end.ended);
    expect_exit_zero(end);
    watch.expect_restored();
}

struct way_out {
    const char* name;
    const char* keys;   // typed, or
    int signal_number;  // sent
};

// However long the terminal does not read, every way out ends the watch
// within a second, keys and signals read meanwhile; when the terminal reads
// again the way back is the last thing it gets.
TEST(watch_terminal, every_way_out_of_a_stalled_terminal_ends_within_a_second) {
    const way_out ways[] = {
        {"q",       "q",    0      },
        {"Ctrl-C",  "\x03", 0      },
        {"SIGTERM", "",     SIGTERM},
        {"SIGHUP",  "",     SIGHUP },
        {"SIGINT",  "",     SIGINT },
        {"SIGQUIT", "",     SIGQUIT},
    };
    for (const way_out& way : ways) {
        SCOPED_TRACE(way.name);
        watch_child watch;
        ASSERT_TRUE(watch.started);
        const long seen = stall_watch(watch.terminal);
        ASSERT_GE(seen, 0) << "the frames never filled the terminal's queue";
        ASSERT_TRUE(reads_keys_meanwhile(watch.terminal)) << "the watch waits on the terminal";

        const auto told = steady::now();
        if (way.signal_number == 0)
            watch.terminal.type(way.keys);
        else
            kill(watch.pid, way.signal_number);
        const child_end end = watch.end(5s);
        ASSERT_TRUE(end.ended) << "still running 5 s after being told to end";
        EXPECT_LT(end.at - told, 1s) << "the watch waited on the terminal";
        EXPECT_EQ(watch.terminal.received.load(), seen) << "the terminal had read meanwhile";
        if (way.signal_number == 0 || way.signal_number == SIGINT) {
            expect_exit_zero(end);
        } else {
            ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
            EXPECT_EQ(WTERMSIG(end.status), way.signal_number);
        }
        watch.expect_restored();
    }
}

// Every signal whose default ends the process, the ones the program keeps
// for itself (SIGUSR1) too: the watch ends by it, the terminal as it was.
TEST(watch_terminal, every_signal_that_ends_it_restores_the_terminal_first) {
    std::vector<int> signals(128);
    signals.resize(static_cast<std::size_t>(fatal_signal_list(signals.data(), 128)));
    for (int s : {SIGUSR1, SIGTERM, SIGHUP, SIGQUIT}) signals.push_back(s);
    for (int s : signals) {
        SCOPED_TRACE("signal " + std::to_string(s));
        watch_child watch;
        ASSERT_TRUE(watch.started);
        kill(watch.pid, s);
        const child_end end = watch.end(10s);
        ASSERT_TRUE(end.ended);
        ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
        EXPECT_EQ(WTERMSIG(end.status), s);
        watch.expect_restored();
    }
}

// However tall the terminal, the watch fills it: its help line is on the
// last row.
TEST(watch_terminal, a_tall_terminal_is_used_to_its_last_row) {
    for (const unsigned short rows : {std::uint16_t{30}, std::uint16_t{300}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        watch_child watch(100, rows);
        ASSERT_TRUE(watch.started);
        EXPECT_NE(watch.terminal.screen_row(rows - 1).find("playing"), std::string::npos)
            << "the help line is not on the last row";
        watch.terminal.type("q");
        expect_exit_zero(watch.end(5s));
        watch.expect_restored();
    }
}

}  // namespace
}  // namespace ravelbox::lab
