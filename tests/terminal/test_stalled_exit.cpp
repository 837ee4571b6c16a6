// Every way out on a terminal that has stopped reading for longer than any
// wait: the program still ends within about a second, and when the terminal
// reads again the last thing it gets is the way back to the main screen, with
// its mode as before. Both with the display's own non-blocking descriptor and
// with the blocking duplicate of standard output it falls back to when the
// terminal cannot be opened again.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <string>
#include <thread>

#include "pc/devices/machine.h"
#include "pc/services/screen_lib.h"
#include "sorts/sort_contract.h"
#include "sorts/tick_break.h"
#include "support/pty_child.h"
#include "terminal/host.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {
namespace {

using namespace pty_test;

struct way_out {
    const char* name;
    int signal_number;  // 0: EXIT from the main menu
};

struct stalled_case {
    way_out way;
    terminal_output output;
};

std::string name_of(const stalled_case& c) {
    return std::string(c.way.name) +
           (c.output == terminal_output::reopened ? "_own_descriptor" : "_blocking_duplicate");
}
std::string case_name(const ::testing::TestParamInfo<stalled_case>& info) {
    return name_of(info.param);
}
void PrintTo(const stalled_case& c, std::ostream* out) {
    *out << name_of(c);
}

class stalled_terminal : public ::testing::TestWithParam<stalled_case> {};

TEST_P(stalled_terminal, every_way_out_ends_at_once_and_leaves_the_way_back_last) {
    const stalled_case c = GetParam();
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    const termios before = terminal.mode();
    channel report;
    pid_t pid = start_child(terminal, [&report, c] {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        host_machine host(c.output);
        if (set_video_mode(video_mode_text) == 0) return 10;
        hook_vectors();
        report.child_says("drawing");
        // A new page for every frame: frames of many kilobytes, so that the
        // terminal's queue fills and a write waits. Written without ringing,
        // as a sort run does, so the display must look.
        screen_watch watch;
        for (std::uint32_t seed = 1;; ++seed) {
            fill_page(seed, page_cells);
            if (report.child_hears(5ms) == "exit") {  // what "EXIT" does
                set_video_mode(video_mode_restore);
                unhook_vectors();
                end_program(0);
            }
        }
    });
    report.forked();
    terminal.start_draining();
    ASSERT_EQ(report.test_hears(30s), "drawing");
    std::this_thread::sleep_for(200ms);

    // The terminal stops reading, and is resized twice meanwhile.
    const long seen = stall(terminal);
    ASSERT_GE(seen, 0) << "the frames never filled the terminal's queue";
    for (int columns : {100, 80}) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(terminal.master, TIOCSWINSZ, &size);
        std::this_thread::sleep_for(50ms);
    }

    auto told = steady::now();
    if (c.way.signal_number == 0)
        report.test_says("exit");
    else
        kill(pid, c.way.signal_number);
    child_end end = wait_child(pid, 5s);
    auto took = steady::now() - told;
    ASSERT_TRUE(end.ended) << "still running 5 s after being told to end";
    EXPECT_LT(took, 2s) << "the program waited on the terminal";
    EXPECT_EQ(terminal.received.load(), seen) << "the terminal had not really stopped reading";
    if (c.way.signal_number == 0) {
        ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 0);
    } else {
        ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
        EXPECT_EQ(WTERMSIG(end.status), c.way.signal_number);
    }

    // Reading again, long after the program ended.
    std::this_thread::sleep_for(300ms);
    terminal.settle();
    std::string tail = terminal.last_output();
    ASSERT_GE(tail.size(), leave_screen_bytes.size());
    EXPECT_EQ(tail.substr(tail.size() - leave_screen_bytes.size()), leave_screen_bytes)
        << "the last bytes are not the way back";
    EXPECT_TRUE(same_mode(before, terminal.mode()));
}

constexpr way_out ways_out[] = {
    {"EXIT",    0      },
    {"SIGTERM", SIGTERM},
    {"SIGHUP",  SIGHUP },
    {"SIGSEGV", SIGSEGV},
    {"SIGUSR2", SIGUSR2},
};

std::vector<stalled_case> all_cases() {
    std::vector<stalled_case> cases;
    for (terminal_output output : {terminal_output::reopened, terminal_output::duplicated})
        for (way_out way : ways_out) cases.push_back({way, output});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(host_devices, stalled_terminal, ::testing::ValuesIn(all_cases()),
                         case_name);

}  // namespace
}  // namespace ravelbox
