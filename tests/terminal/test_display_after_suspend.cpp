// The display after a stop and continue of the process (SIGTSTP, then fg):
// it must go on drawing every change, not only the one redraw on continuing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/video.h"
#include "support/pc_fixture.h"
#include "terminal/display_device.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;

// Reads what the display sends until `text` has come, for 5 s at most.
bool read_until(int fd, std::string_view text, std::string& seen) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (seen.find(text) != std::string::npos) return true;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) seen.append(chunk, static_cast<std::size_t>(n));
    }
    return seen.find(text) != std::string::npos;
}

using display_after_continue = pc_test;

TEST_F(display_after_continue, keeps_drawing_changes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    display_device display;
    display.start(fds[1], colour_mode::ansi16);
    std::string seen;
    poke_video(0, 'A');
    doorbell.ring();
    ASSERT_TRUE(read_until(fds[0], "A", seen));

    // How long the process stays stopped decides nothing: a stop of a frame
    // or two, or of many.
    for (auto stopped_for : {0ms, 5ms, 50ms, 300ms}) {
        SCOPED_TRACE(stopped_for.count());
        display.suspend();
        std::this_thread::sleep_for(stopped_for);
        display.resume();
        seen.clear();
        ASSERT_TRUE(read_until(fds[0], enter_screen_bytes, seen)) << "no redraw on continuing";
        for (char c : {'x', 'y', 'z'}) {  // changes made while the run goes on
            poke_video(2 * 500, static_cast<std::uint8_t>(c));
            doorbell.ring();
            seen.clear();
            EXPECT_TRUE(read_until(fds[0], std::string(1, c), seen)) << "not drawn: " << c;
        }
    }
    display.stop();
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace ravelbox
