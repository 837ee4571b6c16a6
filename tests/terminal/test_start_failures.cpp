// The host machine when it cannot get what it needs, or ends in a way nobody
// planned: no descriptor left for the terminal or the keyboard, a stack that
// overflows in raw mode, an exception that nobody catches, standard output
// that takes nothing. Each ends at once with one line on standard error and
// the terminal as it was; nothing waits for a key that can never come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "pc/devices/machine.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "support/pty_child.h"
#include "terminal/host.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {
namespace {

using namespace pty_test;

// The child's standard error, read by the test until the child has ended.
class captured_stderr {
  public:
    captured_stderr() {
        int fds[2];
        if (pipe(fds) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~captured_stderr() {
        for (int fd : {read_, write_})
            if (fd >= 0) close(fd);
    }
    void in_child() const { dup2(write_, STDERR_FILENO); }
    void forked() {
        close(write_);
        write_ = -1;
    }
    std::string text(std::chrono::milliseconds limit) const {
        std::string all;
        auto deadline = steady::now() + limit;
        while (steady::now() < deadline) {
            pollfd p{read_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char chunk[256];
            ssize_t n = read(read_, chunk, sizeof chunk);
            if (n <= 0) break;
            all.append(chunk, static_cast<std::size_t>(n));
        }
        return all;
    }

  private:
    int read_ = -1;
    int write_ = -1;
};

// After the fork: the child's one line heard, its end waited for, and then
// everything it wrote to the terminal received.
struct ending {
    std::string heard;
    child_end end;
};
ending run_to_the_end(pid_t pid, pty_terminal& terminal, channel& report,
                      captured_stderr* errors = nullptr) {
    report.forked();
    if (errors != nullptr) errors->forked();
    terminal.start_draining();
    ending e;
    e.heard = report.test_hears(10s);
    e.end = wait_child(pid, 10s);
    terminal.settle();
    return e;
}

// Back on the main screen, in the mode it was in.
void expect_put_back(pty_terminal& terminal, const termios& before) {
    EXPECT_NE(terminal.last_output().rfind("\x1b[?1049l"), std::string::npos)
        << "never back on the main screen";
    EXPECT_TRUE(same_mode(before, terminal.mode()));
}

// Leaves exactly `room` descriptors that can still be opened: every gap below
// the highest open one filled, the limit just above.
bool leave_descriptors(int room) {
    int highest = 0;
    for (int fd = 0; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
    for (;;) {
        int fd = dup(STDERR_FILENO);
        if (fd < 0) return false;
        if (fd > highest) {
            close(fd);
            break;
        }
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(highest + 1 + room);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Video mode 3 needs a descriptor for the terminal, then (best) one more for
// the fatal-signal handlers, then two for the keyboard's wake-up pipe.
TEST(start_failures, too_few_descriptors_refuse_video_mode_3_with_one_line_and_nothing_drawn) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build checks types with pipes of its own, and reports
    // them all as bad where no descriptor is left.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    struct case_ {
        int room;
        const char* message;
    };
    const case_ cases[] = {
        {0, "ravelbox: can't open the terminal: Too many open files\n" },
        {1, "ravelbox: can't start the keyboard: Too many open files\n"},
        {2, "ravelbox: can't start the keyboard: Too many open files\n"},
        {3, "ravelbox: can't start the keyboard: Too many open files\n"},
        {4, ""                                                         }, // enough: the program starts
    };
    for (const case_& c : cases) {
        SCOPED_TRACE("room for " + std::to_string(c.room));
        pty_terminal terminal;
        ASSERT_GE(terminal.master, 0);
        const termios before = terminal.mode();
        channel report;
        captured_stderr errors;
        pid_t pid = start_child(terminal, [&] {
            errors.in_child();
            host_machine host;
            if (!leave_descriptors(c.room)) return 10;
            int started = set_video_mode(video_mode_text);
            report.child_says(started != 0 ? "started" : "refused");
            if (started != 0) set_video_mode(video_mode_restore);
            return 0;
        });
        const bool refused = *c.message != '\0';
        const auto [heard, end] = run_to_the_end(pid, terminal, report, &errors);
        EXPECT_EQ(heard, refused ? "refused" : "started");
        ASSERT_TRUE(end.ended);
        ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 0);
        EXPECT_EQ(errors.text(2s), c.message);
        if (refused) {
            EXPECT_EQ(terminal.received.load(), 0) << "drawn: " << terminal.last_output();
        }
        EXPECT_TRUE(same_mode(before, terminal.mode()));
    }
}

// Deep enough to overflow any stack, and not a tail call.
[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == 0) return frame[0];
    return recurse(depth - 1) + frame[0];
}

TEST(start_failures, a_full_stack_in_raw_mode_still_puts_the_terminal_back) {
    for (bool on_a_device_thread : {false, true}) {
        SCOPED_TRACE(on_a_device_thread ? "on a thread of its own" : "on the program's thread");
        pty_terminal terminal;
        ASSERT_GE(terminal.master, 0);
        const termios before = terminal.mode();
        channel report;
        pid_t pid = start_child(terminal, [&] {
            host_machine host;
            if (set_video_mode(video_mode_text) == 0) return 10;
            report.child_says("drawn");
            volatile int depth = 1 << 30;
            if (on_a_device_thread) {
                // As every device thread does.
                std::thread([&depth] {
                    alternate_signal_stack stack;
                    recurse(depth);
                }).join();
            }
            return recurse(depth);
        });
        const auto [heard, end] = run_to_the_end(pid, terminal, report);
        ASSERT_EQ(heard, "drawn");
        ASSERT_TRUE(end.ended);
        ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
        EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
        expect_put_back(terminal, before);
    }
}

TEST(start_failures, an_exception_nobody_catches_puts_the_terminal_back_and_says_why) {
    struct case_ {
        const char* where;
        bool on_a_thread;
        bool out_of_memory;
        const char* message;
    };
    const case_ cases[] = {
        {"program's thread", false, false, "ravelbox: stopped: the reason\n"            },
        {"another thread",   true,  false, "ravelbox: stopped: the reason\n"            },
        {"out of memory",    false, true,  "ravelbox: stopped: Cannot allocate memory\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.where);
        pty_terminal terminal;
        ASSERT_GE(terminal.master, 0);
        const termios before = terminal.mode();
        channel report;
        captured_stderr errors;
        pid_t pid = start_child(terminal, [&] {
            errors.in_child();
            host_machine host;
            if (set_video_mode(video_mode_text) == 0) return 10;
            report.child_says("drawn");
            auto fail = [&c] {
                if (c.out_of_memory) throw std::bad_alloc();
                throw std::runtime_error("the reason");
            };
            // Out of the child's function unseen by the test runner, which
            // would catch it: as from main, where nothing catches it.
            auto uncaught = [&fail]() noexcept { fail(); };
            if (c.on_a_thread)
                std::thread(fail).join();
            else
                uncaught();
            return 20;
        });
        const auto [heard, end] = run_to_the_end(pid, terminal, report, &errors);
        ASSERT_EQ(heard, "drawn");
        ASSERT_TRUE(end.ended);
        ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 2);
        EXPECT_EQ(errors.text(2s), c.message);
        expect_put_back(terminal, before);
    }
}

// A message that never reached standard output turns a good end into exit
// code 1, said on standard error; an end that was a failure keeps its code.
TEST(start_failures, a_message_standard_output_did_not_take_is_an_error) {
    struct case_ {
        int exit_code;
        int expected;
    };
    for (case_ c : {
             case_{0, 1},
             {1, 1},
             {2, 2}
    }) {
        SCOPED_TRACE(c.exit_code);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        close(out[0]);  // nobody reads
        captured_stderr errors;
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            errors.in_child();
            dup2(out[1], STDOUT_FILENO);
            signal(SIGPIPE, SIG_IGN);  // kept so by the host: the write fails with EPIPE
            host_machine host;
            write_message("Usage: ...\n");
            end_program(c.exit_code);
        }
        close(out[1]);
        errors.forked();
        child_end end = wait_child(pid, 10s);
        ASSERT_TRUE(end.ended);
        ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), c.expected);
        EXPECT_EQ(errors.text(2s), "ravelbox: can't write standard output: Broken pipe\n");
    }
}

}  // namespace
}  // namespace ravelbox
