// A session drawn by its own loop (the watch's) that an exception ends mid
// frame: caught further up, or caught by nobody. Either way the terminal is
// given back before the one line that says why, so that the line is on the
// main screen, not on the alternate one about to be left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/pty_child.h"
#include "terminal/grid_session.h"

namespace ravelbox {
namespace {

using namespace pty_test;

// Draws a frame on a session of its own, then throws.
[[noreturn]] void draw_then_throw(grid_session& screen) {
    cell_grid& grid = screen.grid();
    const std::string text = "drawn";
    for (std::size_t i = 0; i < text.size(); ++i)
        grid.at(0, static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 0x07};
    screen.send_frame();
    while (!screen.idle()) screen.flush();
    throw std::runtime_error("out of luck");
}

TEST(grid_session, an_exception_gives_the_terminal_back_before_it_is_told) {
    struct exception_case {
        const char* name;
        bool caught;
    };
    const exception_case cases[] = {
        {"caught further up", true },
        {"caught by nobody",  false},
    };
    for (const exception_case& c : cases) {
        SCOPED_TRACE(c.name);
        pty_terminal terminal;
        ASSERT_GE(terminal.master, 0);
        const termios before = terminal.mode();
        const pid_t pid = start_child(terminal, [caught = c.caught] {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            dup2(STDOUT_FILENO, STDERR_FILENO);  // the one line, on the terminal
            const session_signal_reader signals;
            try {
                grid_session screen(colour_mode::ansi16);
                std::string why;
                if (!screen.open(why)) return 10;
                const restore_on_terminate restore;
                if (caught) draw_then_throw(screen);
                [&]() noexcept { draw_then_throw(screen); }();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "stopped: %s\n", e.what());
                return 2;
            }
            return 0;
        });
        terminal.start_draining(pty_terminal::keeping::transcript);
        const child_end end = wait_child(pid, 10s);
        ASSERT_TRUE(end.ended);
        if (c.caught) {
            ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
            EXPECT_EQ(WEXITSTATUS(end.status), 2);
        } else {
            ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
            EXPECT_EQ(WTERMSIG(end.status), SIGABRT);
        }
        terminal.settle();
        const std::string out = terminal.last_output();
        const std::size_t drawn = out.find("drawn");
        const std::size_t way_back = out.rfind(leave_screen_bytes);
        const std::size_t told = out.find("out of luck");
        ASSERT_NE(drawn, std::string::npos) << "the frame was not drawn";
        ASSERT_NE(way_back, std::string::npos) << "no way back";
        ASSERT_NE(told, std::string::npos) << "the exception was not told";
        EXPECT_LT(drawn, way_back);
        EXPECT_LT(way_back, told) << "told on the alternate screen";
        EXPECT_TRUE(same_mode(before, terminal.mode()));
    }
}

}  // namespace
}  // namespace ravelbox
