#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/keyboard.h"
#include "pc/services/bios.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "pc/services/services.h"
#include "support/pc_fixture.h"

namespace ravelbox {
namespace {

using platform_basics = pc_test;

TEST_F(platform_basics, extended_key_reads_as_zero_then_scan_code) {
    machine.press(extended_key(scan::up));
    machine.press('x');
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_EQ(read_key(), 'x');
}

TEST(type_ahead, holds_fifteen_keys_and_refuses_the_sixteenth) {
    type_ahead_buffer buffer;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push(static_cast<key_word>('a' + i)));
    EXPECT_FALSE(buffer.push('z'));
    key_word key = 0;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(buffer.try_pop(key));
        EXPECT_EQ(key, 'a' + i);
    }
    EXPECT_FALSE(buffer.try_pop(key));
}

TEST_F(platform_basics, write_text_uses_current_colours_and_moves_the_position) {
    set_background_color(9);  // only the low three bits take effect
    set_text_color(14);
    set_text_position(3, 5);
    write_text("ab");
    EXPECT_EQ(headless_machine::row_text(2, 4, 2), "ab");
    EXPECT_EQ(headless_machine::attribute_at(2, 4), 0x1E);
    EXPECT_EQ(get_text_position().row, 3);
    EXPECT_EQ(get_text_position().column, 7);
}

TEST_F(platform_basics, read_line_echoes_and_takes_back_with_backspace) {
    set_text_position(1, 1);
    machine.type("abx\bc\r");
    char line[80];
    read_line(line, sizeof line);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(headless_machine::row_text(0, 0, 4), "abc ");
    EXPECT_EQ(get_text_position().column, 4);
}

TEST_F(platform_basics, read_line_rings_past_the_limit) {
    machine.type("abcdef\r");
    char line[4];
    read_line(line, sizeof line);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(machine.bells, 3);
}

// A halt ends at the first interrupt raised after its count was read, and
// at once when one came in between: no tick is slept through.
TEST_F(platform_basics, halt_ends_at_the_next_interrupt_and_never_misses_one) {
    std::uint32_t seen = interrupt_count();
    raise_interrupt(interrupt::user_tick);  // no handler: counted all the same
    EXPECT_NE(interrupt_count(), seen);
    halt_since(seen);  // returns at once

    seen = interrupt_count();
    std::atomic<bool> raised{false};
    std::thread device([&] {
        raised.store(true);
        raise_interrupt(interrupt::ctrl_break);
    });
    halt_since(seen);
    EXPECT_TRUE(raised.load());
    device.join();
}

// Everything that changes the screen or the cursor through the PC's services
// rings the display's doorbell; reading a key says the program waits.
TEST_F(platform_basics, screen_services_ring_the_display) {
    struct service {
        const char* what;
        void (*use)();
    };
    const service services[] = {
        {"clear screen",      [] { clear_screen(); }         },
        {"set text position", [] { set_text_position(3, 4); }},
        {"write text",        [] { write_text("x"); }        },
        {"cursor shape",
         [] {
             registers regs;
             regs.set_ah(0x01);
             regs.set_ch(0x20);
             video_interrupt(regs);
         }                                                   },
    };
    for (const service& s : services) {
        doorbell.take_changes();
        s.use();
        EXPECT_TRUE(doorbell.news().changed) << s.what;
    }
    doorbell.take_changes();
    set_text_position(0, 1);  // out of range: nothing changes
    EXPECT_FALSE(doorbell.news().changed);

    write_text("y");
    EXPECT_FALSE(doorbell.news().settled);
    machine.press('k');
    read_key();
    EXPECT_TRUE(doorbell.news().settled) << "the program went to wait for a key";
}

// Every service as a program may leave it, then the one reset.
TEST_F(platform_basics, the_services_reset_forgets_the_colours_and_a_half_read_key) {
    set_text_color(14);
    set_background_color(1);
    machine.press(extended_key(scan::up));
    EXPECT_EQ(read_key(), 0);  // the scan code waits for the next read

    reset_services();

    EXPECT_EQ(current_attribute(), 0x07);
    machine.press('x');
    EXPECT_EQ(read_key(), 'x');
}

}  // namespace
}  // namespace ravelbox
