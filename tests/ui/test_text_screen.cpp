/*
 * Drives the text-screen routines against the headless machine and reads the outcome from its
 * cells, its BIOS cursor state and its record of video calls. The drawing tests write known cells
 * first, so that what clear_row changes and what it spares both show. The display test swaps the
 * adapter for each case and checks the answer as well as the calls made to reach it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/devices/video.h"
#include "pc/services/bios.h"
#include "support/pc_fixture.h"
#include "ui/text_screen.h"

namespace ravelbox {
namespace {

using text_screen = pc_test;

TEST_F(text_screen, put_text_drops_bit_seven_of_the_attribute) {
    struct case_ {
        std::uint8_t given, shown;
    };
    for (case_ c : {
             // The expected value is given & 0x7F: 0x97 becomes 0x17 and 0xFE becomes 0x7E, while
             // 0x47 has bit seven clear already.
             case_{0x97, 0x17},
             {0x47, 0x47},
             {0x00, 0x00},
             {0xFE, 0x7E}
    }) {
        put_text("Hi", 5, 10, c.given);
        EXPECT_EQ(headless_machine::row_text(5, 10, 2), "Hi");
        EXPECT_EQ(headless_machine::attribute_at(5, 10), c.shown) << int(c.given);
        EXPECT_EQ(headless_machine::attribute_at(5, 11), c.shown) << int(c.given);
    }
}

TEST_F(text_screen, clear_row_blanks_columns_0_to_78_and_leaves_79) {
    put_text("X", 24, 79, 0x4E);
    put_text("abc", 24, 0, 0x1E);
    clear_row(24, 0);
    EXPECT_EQ(headless_machine::row_text(24, 0, 79), std::string(79, ' '));
    // Mask 0x70 picks the background bits, which must be black; the text colour is left to the
    // next test.
    for (int c = 0; c < 79; ++c) EXPECT_EQ(headless_machine::attribute_at(24, c) & 0x70, 0);
    EXPECT_EQ(headless_machine::row_text(24, 79, 1), "X");
    EXPECT_EQ(headless_machine::attribute_at(24, 79), 0x4E);
}

TEST_F(text_screen, clear_row_keeps_the_text_colour) {
    put_text("a", 0, 0, 0x1E);
    clear_row(23, 0);
    // Of 0x1E the foreground E stays and the background 1 becomes 0.
    EXPECT_EQ(headless_machine::attribute_at(23, 0), 0x0E);
}

TEST_F(text_screen, cursor_modes) {
    set_cursor_visible(cursor_mode::hidden);
    EXPECT_FALSE(bios_cursor.visible());
    set_cursor_visible(cursor_mode{2});  // changes nothing
    EXPECT_FALSE(bios_cursor.visible());
    set_cursor_visible(cursor_mode::shown);
    EXPECT_TRUE(bios_cursor.visible());
    EXPECT_EQ(bios_cursor.start_line.load(), 6);
    EXPECT_EQ(bios_cursor.end_line.load(), 7);
    // An unknown mode is tried from the shown state too, since code that hid the cursor for such
    // values would pass the earlier check.
    set_cursor_visible(cursor_mode{-1});
    EXPECT_TRUE(bios_cursor.visible());
}

TEST_F(text_screen, display_check_against_each_adapter) {
    struct case_ {
        display_adapter adapter;
        display_kind kind;
        bool asks_ega;
    };
    const case_ cases[] = {
        {display_adapter::vga,             display_kind::vga,        false},
        {display_adapter::ega,             display_kind::ega,        true },
        {display_adapter::ega_beside_mono, display_kind::monochrome, true },
        {display_adapter::cga,             display_kind::cga,        true },
        {display_adapter::monochrome,      display_kind::monochrome, true },
    };
    for (const case_& c : cases) {
        std::vector<std::uint16_t>& video_calls = machine.video_calls;
        // Calls recorded for the previous adapter would otherwise upset the counts below.
        video_calls.clear();
        machine.adapter_kind = c.adapter;
        EXPECT_EQ(detect_display(), c.kind) << int(c.adapter);
        ASSERT_GE(video_calls.size(), 1u);
        EXPECT_EQ(video_calls[0], 0x1A00);
        EXPECT_EQ(video_calls.size(), c.asks_ega ? 2u : 1u);
        // Only the VGA answers the first call, 0x1A00, so the others need a second one, compared
        // by its high byte, the function number.
        if (c.asks_ega) {
            EXPECT_EQ(video_calls[1] >> 8, 0x12);
        }
    }
}

}  // namespace
}  // namespace ravelbox
