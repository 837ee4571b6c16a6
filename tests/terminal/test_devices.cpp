#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/timer_device.h"
#include "pc/video.h"
#include "support/pc_fixture.h"
#include "terminal/display_device.h"
#include "terminal/keyboard_device.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;

struct pipe_pair {
    int read_end = -1;
    int write_end = -1;
    pipe_pair() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    ~pipe_pair() {
        close_write();
        if (read_end >= 0) ::close(read_end);
    }
    void close_write() {
        if (write_end >= 0) ::close(write_end);
        write_end = -1;
    }
    void send(std::string_view bytes) const {
        ASSERT_EQ(::write(write_end, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
};

std::atomic<int> breaks{0};
void count_break() {
    breaks.fetch_add(1);
}

template <class Condition>
bool eventually(Condition condition) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(2ms))
        if (condition()) return true;
    return false;
}

using keyboard_device_test = pc_test;

TEST_F(keyboard_device_test, keys_reach_the_buffer_and_ctrl_c_raises_1bh) {
    breaks.store(0);
    vector_of(interrupt::ctrl_break).store(count_break);
    pipe_pair input;
    std::atomic<int> bells{0};
    std::atomic<bool> ended{false};
    keyboard_device keyboard;
    keyboard.start(
        input.read_end, [&] { bells.fetch_add(1); }, [&] { ended.store(true); });
    input.send("a\x1b[B\x03");
    input.send("\x1b");  // a lone Escape, told by the silence after it
    ASSERT_TRUE(eventually([] { return breaks.load() == 1; }));
    key_word key = 0;
    ASSERT_TRUE(keyboard_buffer.pop_wait_for_ms(key, 2000));
    EXPECT_EQ(key, 'a');
    ASSERT_TRUE(keyboard_buffer.pop_wait_for_ms(key, 2000));
    EXPECT_EQ(key, extended_key(scan::down));
    ASSERT_TRUE(keyboard_buffer.pop_wait_for_ms(key, 2000));
    EXPECT_EQ(key, 27);
    EXPECT_TRUE(keyboard_buffer.empty());
    EXPECT_EQ(bells.load(), 0);
    EXPECT_FALSE(ended.load());
    keyboard.stop();
}

TEST_F(keyboard_device_test, a_full_buffer_drops_the_key_with_the_bell) {
    pipe_pair input;
    std::atomic<int> bells{0};
    keyboard_device keyboard;
    keyboard.start(
        input.read_end, [&] { bells.fetch_add(1); }, [] {});
    input.send(std::string(type_ahead_buffer::capacity + 2, 'k'));
    ASSERT_TRUE(eventually([&] { return bells.load() == 2; }));
    keyboard.stop();
    int held = 0;
    key_word key = 0;
    while (keyboard_buffer.try_pop(key)) ++held;
    EXPECT_EQ(held, type_ahead_buffer::capacity);
}

TEST_F(keyboard_device_test, end_of_input_is_reported_once_and_reading_stops) {
    pipe_pair input;
    std::atomic<int> ended{0};
    keyboard_device keyboard;
    keyboard.start(
        input.read_end, [] {}, [&] { ended.fetch_add(1); });
    input.send("z");
    input.close_write();
    ASSERT_TRUE(eventually([&] { return ended.load() == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ended.load(), 1);
    keyboard.stop();
    key_word key = 0;
    ASSERT_TRUE(keyboard_buffer.try_pop(key));
    EXPECT_EQ(key, 'z');
}

// Reads what the display sends until `wanted` has appeared (or 5 s passed).
std::string read_until(int fd, std::string_view wanted, std::string& seen) {
    auto end = std::chrono::steady_clock::now() + 5s;
    char buffer[4096];
    while (seen.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
}

using display_device_test = pc_test;

TEST_F(display_device_test, draws_changes_and_puts_the_terminal_back_on_stop) {
    pipe_pair output;
    ::fcntl(output.write_end, F_SETFL, O_NONBLOCK);
    display_device display;
    poke_video(0, 'H');
    poke_video(2, 'i');
    display.start(output.write_end, colour_mode::ansi16);
    std::string seen;
    read_until(output.read_end, "Hi", seen);
    ASSERT_EQ(seen.rfind(enter_screen_bytes, 0), 0u) << "the alternate screen comes first";
    ASSERT_NE(seen.find("Hi"), std::string::npos);

    std::this_thread::sleep_for(100ms);  // nothing changes: nothing is sent
    pollfd p{output.read_end, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    display.ring_bell();
    poke_video(2 * 1000, '!');  // far from the others: nothing bridges to it
    seen.clear();
    read_until(output.read_end, "!", seen);
    EXPECT_NE(seen.find('\a'), std::string::npos);
    EXPECT_EQ(seen.find("Hi"), std::string::npos) << "only the changed cell is sent";

    poke_video(6, '?');  // written just before stop: the last frame still shows it
    display.stop();
    seen.clear();
    read_until(output.read_end, leave_screen_bytes, seen);
    EXPECT_NE(seen.find('?'), std::string::npos);
    EXPECT_EQ(seen.size() - seen.rfind(leave_screen_bytes), leave_screen_bytes.size())
        << "the terminal is put back last";
}

// A terminal that stops reading holds up leaving the video mode a second or
// so at most.
TEST_F(display_device_test, a_stalled_terminal_does_not_hang_stop) {
    pipe_pair output;
    ::fcntl(output.write_end, F_SETFL, O_NONBLOCK);
    display_device display;
    display.start(output.write_end, colour_mode::truecolor);
    for (int round = 0; round < 40; ++round) {  // fill the pipe: nobody reads it
        for (int i = 0; i < screen_cells; ++i) poke_video(2 * i, static_cast<std::uint8_t>(round));
        std::this_thread::sleep_for(20ms);
    }
    auto start = std::chrono::steady_clock::now();
    display.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // bounded, not a speed figure
}

TEST(timer_device, tick_deadlines_are_exact) {
    EXPECT_EQ(tick_time(0).count(), 0);
    EXPECT_EQ(tick_time(1).count(), 54925401);  // 65536e9 / 1193182, rounded down
    EXPECT_EQ(tick_time(1193182), std::chrono::seconds(65536));
    EXPECT_EQ(tick_time(10 * 1193182), std::chrono::seconds(655360));
    EXPECT_EQ(tick_time(1193183).count(), 65536'000'000'000 + 54925401);
}

std::atomic<int> ticks{0};
void count_tick() {
    ticks.fetch_add(1);
}

using timer_device_test = pc_test;

TEST_F(timer_device_test, raises_1ch_until_stopped) {
    ticks.store(0);
    vector_of(interrupt::user_tick).store(count_tick);
    timer_device timer;
    timer.start();
    ASSERT_TRUE(eventually([] { return ticks.load() >= 3; }));
    timer.stop();
    int after_stop = ticks.load();
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(ticks.load(), after_stop);
    vector_of(interrupt::user_tick).store(nullptr);
}

}  // namespace
}  // namespace ravelbox
