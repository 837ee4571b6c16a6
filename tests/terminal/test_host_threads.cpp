// The host machine's threads against a real pseudo-terminal: the display
// draws while whole sort runs change the screen buffer, the keyboard decodes
// what the master side types, the timer ticks, Ctrl-C breaks, a terminal that
// stops reading stalls neither a sort nor the timer, and a terminal that goes
// away ends the program. Each case runs the program's side in a child process
// whose standard input and output are the pty's slave side; this is also the
// test the ThreadSanitizer build runs for data races between the devices.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/video.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "sorts/algorithm_table.h"
#include "sorts/tick_break.h"
#include "support/pty_child.h"
#include "terminal/host.h"

namespace ravelbox {
namespace {

using namespace pty_test;

bool page_sorted(int count) {
    for (int cell = 1; cell < count; ++cell)
        if (peek_video(2 * cell - 2) > peek_video(2 * cell)) return false;
    return true;
}

TEST(host_devices, sorts_drawn_live_keys_ctrl_break_and_a_stalled_terminal) {
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    const termios before = terminal.mode();
    channel report;
    pid_t pid = start_child(terminal, [&report] {
        host_machine host;
        if (set_video_mode(video_mode_text) == 0) return 10;
        hook_vectors();
        screen_watch watch;  // the routines write the screen without ringing, as in a run
        // Every routine, unslowed, while the display draws what it does.
        for (int a = 0; a < algorithm_count; ++a) {
            fill_page(static_cast<std::uint32_t>(a + 1), page_cells);
            algorithm_table[a].routine(screen_page(), page_cells, 0);
            if (algorithm_table[a].key != sort_key::none && !page_sorted(page_cells)) return 20 + a;
        }
        // A slowed run: every step waits, the display keeps drawing.
        fill_page(99, 120);
        find_algorithm("quicksort")->routine(screen_page(), 120, 1);
        if (!page_sorted(120)) return 40;
        report.child_says("sorted");

        // Keys typed on the terminal, Ctrl-C among them.
        for (int i = 0; i < 7; ++i) report.child_says("key " + std::to_string(read_key()));
        for (int i = 0; i < 500 && break_flag.load() == 0; ++i) std::this_thread::sleep_for(10ms);
        if (break_flag.load() != 1) return 51;
        report.child_says("ctrl-break");

        // The terminal stops reading: a whole sort and the timer go on.
        if (report.child_hears(30s) != "stall") return 60;
        break_flag.store(0);
        fill_page(7, page_cells);
        find_algorithm("bubble_sort")->routine(screen_page(), page_cells, 0);  // many moves
        if (!page_sorted(page_cells)) return 61;
        std::uint32_t ticks_before = tick_counter.load();
        std::this_thread::sleep_for(1s);
        std::uint32_t ticks = tick_counter.load() - ticks_before;
        report.child_says("stalled " + std::to_string(ticks));

        set_video_mode(video_mode_restore);
        unhook_vectors();
        return 0;
    });

    report.forked();
    terminal.start_draining();  // threads only after the fork
    EXPECT_EQ(report.test_hears(120s), "sorted");
    terminal.type("ab\x1b[A\x1bOQ\xc3\xa2");  // U+00E2 is code page 437's 0x83
    std::this_thread::sleep_for(100ms);       // past the Escape timeout
    terminal.type("\x03");
    const int keys[] = {'a', 'b', 0, scan::up, 0, scan::f1 + 1, 0x83};
    for (int key : keys) EXPECT_EQ(report.test_hears(30s), "key " + std::to_string(key));
    EXPECT_EQ(report.test_hears(30s), "ctrl-break");
    EXPECT_GT(terminal.received.load(), 4000);  // the sorts were drawn

    terminal.stop_reading();
    long stalled_at = terminal.received.load();
    report.test_says("stall");
    std::string stalled = report.test_hears(120s);
    ASSERT_EQ(stalled.rfind("stalled ", 0), 0u) << stalled;
    int ticks = std::stoi(stalled.substr(8));
    EXPECT_GE(ticks, 9);  // 18.2 a second, whatever the terminal does
    EXPECT_LE(ticks, 28);
    EXPECT_EQ(terminal.received.load(), stalled_at);  // it really had stopped reading
    terminal.reading = true;

    child_end end = wait_child(pid, 60s);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
    terminal.settle();
    std::string tail = terminal.last_output();
    EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos);  // back on the main screen
    EXPECT_TRUE(same_mode(before, terminal.mode()));
}

TEST(host_devices, a_fatal_signal_while_a_busy_frame_waits_on_a_slow_terminal_restores_it) {
    // The terminal has stopped reading for a moment, so a frame is stuck half
    // written when SIGABRT comes. The way back must still reach the terminal
    // once it reads again, and be the last thing it gets: no rest of a frame
    // after it, drawn on the main screen.
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    const termios before = terminal.mode();
    channel report;
    pid_t pid = start_child(terminal, [&report] {
        host_machine host;
        if (set_video_mode(video_mode_text) == 0) return 10;
        report.child_says("drawing");
        // A new page for every frame: frames of many kilobytes. Written
        // without ringing, as a sort run does, so the display must look.
        screen_watch watch;
        for (std::uint32_t seed = 1;; ++seed) {
            fill_page(seed, page_cells);
            std::this_thread::sleep_for(5ms);
        }
    });
    report.forked();
    terminal.start_draining();
    ASSERT_EQ(report.test_hears(30s), "drawing");
    std::this_thread::sleep_for(200ms);
    ASSERT_GE(stall(terminal), 0) << "the frames never filled the terminal's queue";
    kill(pid, SIGABRT);
    std::this_thread::sleep_for(150ms);
    terminal.reading = true;
    child_end end = wait_child(pid, 30s);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), SIGABRT);
    terminal.settle();
    std::string tail = terminal.last_output();
    std::size_t leave = tail.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "never back on the main screen";
    EXPECT_EQ(tail.size(), leave + 8) << "drawn after the way back";
    EXPECT_TRUE(same_mode(before, terminal.mode()));
}

TEST(host_devices, a_terminal_that_goes_away_ends_the_program) {
    // The terminal emulator closes while the program waits for a key: the
    // slave side reads EIO and the session gets SIGHUP. Either way the
    // program ends at once, without spinning on the dead terminal.
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    channel report;
    pid_t pid = start_child(terminal, [&report] {
        host_machine host;
        if (set_video_mode(video_mode_text) == 0) return 10;
        hook_vectors();
        report.child_says("waiting");
        read_key();  // never answered
        return 30;
    });
    report.forked();
    terminal.start_draining();
    ASSERT_EQ(report.test_hears(30s), "waiting");
    std::this_thread::sleep_for(200ms);
    terminal.stop_draining();
    close(terminal.master);
    terminal.master = -1;
    child_end end = wait_child(pid, 30s);
    ASSERT_TRUE(end.ended) << "still running: no orderly end";
    EXPECT_FALSE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 30);
    EXPECT_LT(end.cpu_seconds, 5.0) << "a busy loop after the terminal went away";
}

TEST(host_devices, a_paste_and_the_terminal_s_own_signal_characters_reach_the_program) {
    // The child leads a session of its own, so its process group is orphaned:
    // no shell could continue it, and its suspend character must not stop it.
    // The interrupt character is ^X here, as `stty intr ^X` leaves it.
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    termios mode = terminal.mode();
    mode.c_cc[VINTR] = 0x18;
    mode.c_cc[VSUSP] = 0x1A;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &mode), 0);
    constexpr int paste_keys = 4000;
    channel report;
    pid_t pid = start_child(terminal, [&report] {
        host_machine host;
        if (set_video_mode(video_mode_text) == 0) return 10;
        hook_vectors();
        report.child_says("ready");
        for (int i = 0; i < paste_keys; ++i)
            if (read_key() != 'a' + i % 26) return 20;
        report.child_says("pasted");
        report.child_says("key " + std::to_string(read_key()));
        for (int i = 0; i < 500 && break_flag.load() == 0; ++i) std::this_thread::sleep_for(10ms);
        if (break_flag.load() != 1) return 30;
        set_video_mode(video_mode_restore);
        unhook_vectors();
        return 0;
    });
    report.forked();
    terminal.start_draining();
    ASSERT_EQ(report.test_hears(30s), "ready");
    std::string paste;
    for (int i = 0; i < paste_keys; ++i) paste.push_back(static_cast<char>('a' + i % 26));
    terminal.type(paste);  // far faster than the program takes keys
    EXPECT_EQ(report.test_hears(30s), "pasted");
    terminal.type("\x1a");
    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG | WUNTRACED), 0) << "stopped for good";
    terminal.type("z\x18");
    EXPECT_EQ(report.test_hears(10s), "key " + std::to_string('z'));
    child_end end = wait_child(pid, 30s);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

}  // namespace
}  // namespace ravelbox
