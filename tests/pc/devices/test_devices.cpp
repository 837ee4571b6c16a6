#include <gtest/gtest.h>

#include "pc/devices/devices.h"
#include "support/pc_fixture.h"

namespace ravelbox {
namespace {

using device_reset = pc_test;

void on_interrupt() {}

// Every device as a program may leave it, then the one reset: the PC as it
// starts, every piece of the devices' state back.
TEST_F(device_reset, puts_every_device_back_as_at_power_on) {
    for (int offset : {0, 1, 2 * screen_columns * (screen_rows - 1), 2 * screen_cells - 1})
        poke_video(offset, 0x41);
    bios_cursor.row = 24;
    bios_cursor.column = 79;
    bios_cursor.start_line = 0x20;
    bios_cursor.end_line = 0;
    swap_vector(vector_entry(interrupt::ctrl_break), on_interrupt);
    swap_vector(0x3FC, on_interrupt);
    keyboard_buffer.push('k');
    doorbell.begin_watch();
    doorbell.ring();

    reset_devices();

    for (int cell = 0; cell < screen_cells; ++cell) {
        ASSERT_EQ(peek_video(static_cast<int>(cell_offset(cell))), ' ') << cell;
        ASSERT_EQ(peek_video(static_cast<int>(cell_offset(cell)) + 1), 0x07) << cell;
    }
    EXPECT_EQ(bios_cursor.row, 0);
    EXPECT_EQ(bios_cursor.column, 0);
    EXPECT_EQ(bios_cursor.start_line, 6);
    EXPECT_EQ(bios_cursor.end_line, 7);
    for (const auto& entry : vector_table) EXPECT_EQ(entry.load(), nullptr);
    EXPECT_TRUE(keyboard_buffer.empty());
    const display_news news = doorbell.news();
    EXPECT_FALSE(news.changed);
    EXPECT_FALSE(news.watched);
    {
        screen_watch watch;  // the watch held before the reset is forgotten
        EXPECT_TRUE(doorbell.news().watched);
    }
    EXPECT_FALSE(doorbell.news().watched);
}

}  // namespace
}  // namespace ravelbox
