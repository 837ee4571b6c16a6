#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/keyboard.h"
#include "pc/devices/timer_device.h"
#include "pc/devices/video.h"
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

// A keyboard device on a pipe, counting what it reports.
struct keyboard_on_pipe {
    pipe_pair input;
    std::atomic<int> bells{0};
    std::atomic<int> ends{0};
    std::atomic<int> suspends{0};
    std::atomic<bool> covered{false};
    keyboard_device keyboard;

    explicit keyboard_on_pipe(signal_characters signals = {}) {
        keyboard.start(input.read_end, signals,
                       {.bell = [this] { bells.fetch_add(1); },
                        .input_ended = [this] { ends.fetch_add(1); },
                        .suspend = [this] { suspends.fetch_add(1); },
                        .covered = [this] { return covered.load(); }});
    }
    ~keyboard_on_pipe() { keyboard.stop(); }

    // What the program does for a key: take it from the type-ahead buffer,
    // and the device moves the next one up.
    bool take(key_word& key) {
        if (!keyboard_buffer.pop_wait_for_ms(key, 2000)) return false;
        keyboard.refill();
        return true;
    }
    // Waits until the device has read everything sent so far.
    void wait_read_all() const {
        ASSERT_TRUE(eventually([this] {
            int waiting = 0;
            return ::ioctl(input.read_end, FIONREAD, &waiting) == 0 && waiting == 0;
        }));
        std::this_thread::sleep_for(100ms);  // the last read's keys are queued
    }
};

TEST_F(keyboard_device_test, keys_reach_the_buffer_and_ctrl_c_raises_1bh) {
    breaks.store(0);
    vector_of(interrupt::ctrl_break).store(count_break);
    keyboard_on_pipe k;
    k.input.send("a\x1b[B\x03");
    k.input.send("\x1b");  // a lone Escape, told by the silence after it
    ASSERT_TRUE(eventually([] { return breaks.load() == 1; }));
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'a');
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, extended_key(scan::down));
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 27);
    EXPECT_TRUE(keyboard_buffer.empty());
    EXPECT_EQ(k.bells.load(), 0);
    EXPECT_EQ(k.ends.load(), 0);
}

// A paste far larger than the 15-key buffer, taken at the program's pace:
// every key, in order, and no bell.
TEST_F(keyboard_device_test, a_paste_of_the_queue_and_the_buffer_arrives_whole_in_order) {
    keyboard_on_pipe k;
    const int keys = keyboard_device::queue_capacity + type_ahead_buffer::capacity;
    std::string paste;
    for (int i = 0; i < keys; ++i) paste.push_back(static_cast<char>('!' + i % 90));
    paste[100] = '\n';  // a line feed inside it is Enter
    k.input.send(paste);
    k.wait_read_all();
    EXPECT_EQ(k.bells.load(), 0);
    for (int i = 0; i < keys; ++i) {
        key_word key = 0;
        ASSERT_TRUE(k.take(key)) << "key " << i << " lost";
        ASSERT_EQ(key, i == 100 ? '\r' : '!' + i % 90) << "key " << i;
    }
    EXPECT_TRUE(keyboard_buffer.empty());
}

TEST_F(keyboard_device_test, past_the_queue_keys_are_dropped_with_one_bell_a_frame) {
    keyboard_on_pipe k;
    const int held = keyboard_device::queue_capacity + type_ahead_buffer::capacity;
    k.input.send(std::string(static_cast<std::size_t>(held), 'k') + std::string(20, 'd'));
    k.wait_read_all();
    EXPECT_EQ(k.bells.load(), 1) << "twenty keys dropped at once ring once";
    for (int i = 0; i < held; ++i) {
        key_word key = 0;
        ASSERT_TRUE(k.take(key));
        ASSERT_EQ(key, 'k') << "key " << i;
    }
    EXPECT_TRUE(keyboard_buffer.empty()) << "the dropped keys are gone";
    k.input.send("z");  // room again: the next key is taken
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'z');
}

// A megabyte at once: the device keeps reading (a Ctrl-C behind it still
// breaks), holds what it can, rings about once a frame, and the key after the
// flood is answered.
TEST_F(keyboard_device_test, a_flood_of_a_megabyte_stays_bounded_and_the_next_key_is_taken) {
    breaks.store(0);
    vector_of(interrupt::ctrl_break).store(count_break);
    keyboard_on_pipe k;
    ::fcntl(k.input.write_end, F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'f');
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < (1u << 20);) {
        ssize_t n = ::write(k.input.write_end, block.data(), block.size());
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else
            std::this_thread::sleep_for(1ms);  // the pipe is full: the device is reading
    }
    ::fcntl(k.input.write_end, F_SETFL, 0);
    k.input.send("\x03");
    ASSERT_TRUE(eventually([] { return breaks.load() == 1; }));
    const auto flood_time = std::chrono::steady_clock::now() - start;
    const long frames = static_cast<long>(flood_time / bell_limiter::interval) + 1;
    EXPECT_GE(k.bells.load(), 1);
    EXPECT_LE(k.bells.load(), frames);
    k.input.send("z");
    k.wait_read_all();
    key_word key = 0;
    for (int i = 0; i < keyboard_device::queue_capacity + type_ahead_buffer::capacity; ++i) {
        ASSERT_TRUE(k.take(key));
        ASSERT_EQ(key, 'f') << "key " << i;
    }
    EXPECT_TRUE(keyboard_buffer.empty()) << "the queue was full when z came: it is dropped too";
    k.input.send("y");
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'y') << "after the flood a key is answered";
}

TEST_F(keyboard_device_test, the_signal_characters_break_and_suspend_and_others_ring) {
    breaks.store(0);
    vector_of(interrupt::ctrl_break).store(count_break);
    keyboard_on_pipe k(signal_characters{0x18, 0x1A});  // stty intr ^X susp ^Z
    k.input.send(
        "a\x18"
        "b\x1a"
        "c\xc5\x82"
        "d");  // l stroke: not in code page 437
    ASSERT_TRUE(eventually([&] { return breaks.load() == 1 && k.suspends.load() == 1; }));
    std::string taken;
    key_word key = 0;
    while (taken.size() < 4 && k.take(key)) taken.push_back(static_cast<char>(key));
    EXPECT_EQ(taken, "abcd");
    EXPECT_EQ(k.bells.load(), 1);
}

// While the size notice covers the screen a key would act on a menu nobody
// sees: it rings and is dropped, and Ctrl-C still breaks. Uncovered, keys are
// taken again.
TEST_F(keyboard_device_test, while_the_screen_is_covered_keys_ring_and_ctrl_c_still_breaks) {
    breaks.store(0);
    vector_of(interrupt::ctrl_break).store(count_break);
    keyboard_on_pipe k;
    k.covered = true;
    k.input.send("a\x1b[B\r\x03");
    ASSERT_TRUE(eventually([] { return breaks.load() == 1; }));
    k.wait_read_all();
    EXPECT_TRUE(keyboard_buffer.empty());
    EXPECT_GE(k.bells.load(), 1);
    k.covered = false;
    k.input.send("c");
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'c');
    EXPECT_TRUE(keyboard_buffer.empty());
}

TEST_F(keyboard_device_test, discard_forgets_the_queue_and_the_buffer) {
    keyboard_on_pipe k;
    k.input.send(std::string(100, 'q'));
    k.wait_read_all();
    k.keyboard.discard();
    EXPECT_TRUE(keyboard_buffer.empty());
    k.keyboard.refill();
    EXPECT_TRUE(keyboard_buffer.empty()) << "nothing is left in the queue to move up";
    k.input.send("n");
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'n');
}

// Escape sequences whose bytes come 60 ms apart, as over a slow link, read
// whole; a lone Escape is still told by the silence after it.
TEST_F(keyboard_device_test, a_sequence_split_by_60_ms_reads_whole) {
    keyboard_on_pipe k;
    k.input.send("\x1b");
    std::this_thread::sleep_for(60ms);
    k.input.send("[");
    std::this_thread::sleep_for(60ms);
    k.input.send("B\x1b");
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, extended_key(scan::down));
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 27);
}

TEST_F(keyboard_device_test, end_of_input_is_reported_once_and_reading_stops) {
    keyboard_on_pipe k;
    k.input.send("z");
    k.input.close_write();
    ASSERT_TRUE(eventually([&] { return k.ends.load() == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(k.ends.load(), 1);
    key_word key = 0;
    ASSERT_TRUE(k.take(key));
    EXPECT_EQ(key, 'z');
}

TEST(bell_limiter, rings_at_most_once_an_interval) {
    bell_limiter limiter;
    const auto t = bell_limiter::clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(limiter.allow(t));
    EXPECT_FALSE(limiter.allow(t));
    EXPECT_FALSE(limiter.allow(t + bell_limiter::interval - 1ns));
    EXPECT_TRUE(limiter.allow(t + bell_limiter::interval));
    EXPECT_FALSE(limiter.allow(t + bell_limiter::interval + 1ms));
    EXPECT_TRUE(limiter.allow(t + 10s));
}

TEST(signal_characters, from_the_saved_mode) {
    termios mode{};
    mode.c_lflag = ISIG;
    mode.c_cc[VINTR] = 0x18;
    mode.c_cc[VSUSP] = 0x1A;
    signal_characters s = signal_characters_of(mode);
    EXPECT_EQ(s.interrupt, 0x18);
    EXPECT_EQ(s.suspend, 0x1A);
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;  // stty susp undef
    EXPECT_EQ(signal_characters_of(mode).suspend, -1);
    mode.c_lflag = 0;  // stty -isig: the terminal made no signals either
    s = signal_characters_of(mode);
    EXPECT_EQ(s.interrupt, -1);
    EXPECT_EQ(s.suspend, -1);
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
    doorbell.ring();
    seen.clear();
    read_until(output.read_end, "!", seen);
    EXPECT_NE(seen.find('\a'), std::string::npos);
    EXPECT_EQ(seen.find("Hi"), std::string::npos) << "only the changed cell is sent";

    poke_video(6, '?');  // written just before stop, unrung: the last frame still shows it
    display.stop();
    seen.clear();
    read_until(output.read_end, leave_screen_bytes, seen);
    EXPECT_NE(seen.find('?'), std::string::npos);
    EXPECT_EQ(seen.size() - seen.rfind(leave_screen_bytes), leave_screen_bytes.size())
        << "the terminal is put back last";
}

// The display sleeps while nobody rings: a change written without a ring
// waits for the next ring, and while the screen is watched (a sort run) every
// change shows without one.
TEST_F(display_device_test, sleeps_until_rung_or_watched) {
    pipe_pair output;
    ::fcntl(output.write_end, F_SETFL, O_NONBLOCK);
    display_device display;
    display.start(output.write_end, colour_mode::ansi16);
    std::string seen;
    read_until(output.read_end, "\x1b[?2026l", seen);  // the first frame, whole
    ASSERT_NE(seen.find(enter_screen_bytes), std::string::npos);

    poke_video(2 * 10, 'u');  // unrung
    std::this_thread::sleep_for(100ms);
    pollfd p{output.read_end, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "drawn without a ring";
    doorbell.ring();
    doorbell.program_waits();
    seen.clear();
    EXPECT_NE(read_until(output.read_end, "u", seen).find('u'), std::string::npos);

    {
        screen_watch watch;
        for (char c : {'x', 'y', 'z'}) {
            poke_video(2 * 20, static_cast<std::uint8_t>(c));
            seen.clear();
            EXPECT_NE(read_until(output.read_end, std::string(1, c), seen).find(c),
                      std::string::npos)
                << "not drawn while watched: " << c;
        }
    }
    display.stop();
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
        doorbell.ring();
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

// Paused (the program waits for a key), the thread raises nothing; resumed,
// it has raised every tick due since its start before resume returns.
TEST_F(timer_device_test, sleeps_while_paused_and_gives_the_ticks_due_on_resume) {
    using clock = std::chrono::steady_clock;
    ticks.store(0);
    vector_of(interrupt::user_tick).store(count_tick);
    timer_device timer;
    const auto before_start = clock::now();
    timer.start();
    const auto after_start = clock::now();
    timer.pause();
    const int at_pause = ticks.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ticks.load(), at_pause) << "asleep while paused";
    const auto before_resume = clock::now();
    timer.resume();
    const auto after_resume = clock::now();
    const int given = ticks.load();
    timer.stop();
    const auto due = [](clock::duration d) {
        return static_cast<int>(std::chrono::nanoseconds(d) / tick_time(1));
    };
    EXPECT_GE(given, due(before_resume - after_start));
    EXPECT_LE(given, due(after_resume - before_start) + 1);  // +1: the thread's own next tick
    EXPECT_GE(given, 5);
    vector_of(interrupt::user_tick).store(nullptr);
}

}  // namespace
}  // namespace ravelbox
