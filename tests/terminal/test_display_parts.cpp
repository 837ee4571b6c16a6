// Small parts of the display: the bell count, the notice shown while the
// terminal is too small, and the snapshot of the screen buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pc/devices/video.h"
#include "terminal/bell_count.h"
#include "terminal/display_device.h"
#include "terminal/size_notice.h"

namespace ravelbox {
namespace {

// A terminal that does not read leaves bells unsent for as long as it likes,
// and every key at a menu rings one: the count must stay what one frame sends
// however many come, from however many threads.
TEST(bell_count, saturates_at_what_one_frame_sends) {
    bell_count bells;
    std::vector<std::thread> ringers;
    for (int t = 0; t < 4; ++t)
        ringers.emplace_back([&bells] {
            for (int i = 0; i < 100000; ++i) bells.ring();
        });
    for (std::thread& r : ringers) r.join();
    EXPECT_EQ(bells.pending(), bell_count::per_frame);
    EXPECT_EQ(bells.take(), bell_count::per_frame);
    EXPECT_EQ(bells.take(), 0);
    bells.ring();
    bells.ring();
    EXPECT_EQ(bells.take(), 2);
}

// Wrapped within the width and cut to the height, so that the size asked for,
// "80x25", is always whole on one line, and what the terminal is, when it fits.
TEST(small_terminal_notice, wraps_within_the_terminal_and_keeps_the_size_whole) {
    struct case_ {
        int columns;
        int rows;
        std::vector<std::string> lines;
    };
    const case_ cases[] = {
        {79, 25, {"Please make the terminal at least 80x25 (it is 79x25)."}           },
        {20, 10, {"Please make the", "terminal at least", "80x25 (it is 20x10)."}     },
        {12, 5,  {"Please make", "the terminal", "at least", "80x25 (it is", "12x5)."}},
        {12, 4,  {"At least", "80x25 (it is", "12x4)."}                               },
        {6,  2,  {"80x25"}                                                            },
        {5,  1,  {"80x25"}                                                            },
        {3,  2,  {"80x", "25"}                                                        },
    };
    for (const case_& c : cases) {
        std::vector<std::string> lines = small_terminal_notice(c.columns, c.rows);
        EXPECT_EQ(lines, c.lines) << c.columns << "x" << c.rows;
    }
    for (int columns = 5; columns < 80; ++columns) {
        for (int rows = 1; rows < 25; ++rows) {
            std::vector<std::string> lines = small_terminal_notice(columns, rows);
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows));
            bool size_shown = false;
            for (const std::string& line : lines) {
                ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
                size_shown = size_shown || line.find("80x25") != std::string::npos;
            }
            EXPECT_TRUE(size_shown) << columns << "x" << rows;
        }
    }
}

std::uint8_t pattern_byte(int offset, int salt) {
    return static_cast<std::uint8_t>(offset * 7 + offset / 256 + salt);
}

// The snapshot reads the buffer a word at a time: every byte lands in its own
// cell, character then attribute, the last word too; and while another thread
// stores bytes (as a sort run does), each byte read is one that was stored
// there, and ThreadSanitizer (the tsan preset) sees no race.
TEST(snapshot_screen, gives_every_byte_its_cell_while_the_buffer_is_written) {
    for (int i = 0; i < 2 * screen_cells; ++i) poke_video(i, pattern_byte(i, 0));
    screen_image image;
    snapshot_screen(image);
    for (int cell = 0; cell < screen_cells; ++cell) {
        ASSERT_EQ(image[cell].character, pattern_byte(2 * cell, 0)) << "cell " << cell;
        ASSERT_EQ(image[cell].attribute, pattern_byte(2 * cell + 1, 0)) << "cell " << cell;
    }

    std::atomic<bool> done{false};
    std::thread writer([&done] {
        for (int round = 0; !done.load(); ++round)
            for (int i = 0; i < 2 * screen_cells; ++i) poke_video(i, pattern_byte(i, round % 2));
    });
    for (int frame = 0; frame < 200; ++frame) {
        snapshot_screen(image);
        for (int cell = 0; cell < screen_cells; ++cell) {
            for (int half = 0; half < 2; ++half) {
                const int offset = 2 * cell + half;
                const std::uint8_t got = half == 0 ? image[cell].character : image[cell].attribute;
                if (got != pattern_byte(offset, 0) && got != pattern_byte(offset, 1)) {
                    done = true;
                    writer.join();
                    FAIL() << "offset " << offset << " read " << int(got);
                }
            }
        }
    }
    done = true;
    writer.join();
    reset_video();
}

}  // namespace
}  // namespace ravelbox
