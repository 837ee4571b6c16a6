// The way back to the main screen as the writer sends it: after the frame on
// a terminal that reads, and in place of what waits on one that has stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/pty_terminal.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_writer.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;

// Everything the master side has to read, until it has been quiet a while.
std::string read_all(int master) {
    std::string all;
    char chunk[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return all;
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) return all;
        all.append(chunk, static_cast<std::size_t>(n));
    }
}

// Fills what the terminal takes unread; how much went. The kernel moves
// what waits on to the master side a little later, making room again, so
// it is full only once a while later nothing more goes.
long fill(int fd) {
    const std::string block(1024, 'x');
    long written = 0;
    for (;;) {
        long went = 0;
        ssize_t n;
        while ((n = write(fd, block.data(), block.size())) > 0) went += n;
        if (went == 0) return written;
        written += went;
        std::this_thread::sleep_for(20ms);
    }
}

TEST(terminal_writer, leaving_writes_the_frame_then_the_way_back) {
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    terminal_writer writer;
    writer.reset(terminal.slave);
    std::string out = "frame";
    writer.leave_screen(out);
    EXPECT_EQ(read_all(terminal.master), std::string("frame") + std::string(leave_screen_bytes));
}

TEST(terminal_writer, leaving_a_terminal_that_stopped_reading_drops_what_waits_for_the_way_back) {
    pty_terminal terminal;
    ASSERT_GE(terminal.master, 0);
    ASSERT_EQ(fcntl(terminal.slave, F_SETFL, fcntl(terminal.slave, F_GETFL) | O_NONBLOCK), 0);
    const long waiting = fill(terminal.slave);
    ASSERT_GT(waiting, 0);
    terminal_writer writer;
    writer.reset(terminal.slave);
    writer.give_up_after(50ms);
    std::string out = "frame";
    const auto started = std::chrono::steady_clock::now();
    writer.leave_screen(out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, exit_grace);
    const std::string got = read_all(terminal.master);
    EXPECT_LT(static_cast<long>(got.size()), waiting) << "nothing was dropped";
    ASSERT_GE(got.size(), cut_leave_screen_bytes.size());
    EXPECT_EQ(got.substr(got.size() - cut_leave_screen_bytes.size()), cut_leave_screen_bytes)
        << "the last bytes are not the way back";
}

}  // namespace
}  // namespace ravelbox
