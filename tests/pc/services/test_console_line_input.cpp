// Line input at the edges of the screen's rows: the echo wraps to the next row
// and Backspace must follow it back.
#include <gtest/gtest.h>

#include <string>

#include "pc/devices/video.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "support/pc_fixture.h"

namespace ravelbox {
namespace {

using line_input_wrap = pc_test;

// The file prompt's geometry: row 2, column 34 (from 0), 79 characters at most,
// so a long name runs on into row 3.
TEST_F(line_input_wrap, backspace_over_the_row_end_takes_back_the_right_cells) {
    struct case_ {
        int typed;       // characters typed before the Backspaces
        int backspaces;  // then this many Backspaces, then one 'Z'
    };
    const case_ cases[] = {
        {46, 1 }, // the last cell of row 2, cursor at the start of row 3
        {47, 1 }, // the first cell of row 3
        {47, 2 }, // back over the wrap
        {48, 3 },
        {79, 40},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " typed, " << c.backspaces << " back");
        reset_video();
        set_text_color(7);
        set_background_color(1);
        set_text_position(3, 35);
        std::string typed;
        for (int i = 0; i < c.typed; ++i) typed.push_back(static_cast<char>('a' + i % 26));
        machine.type(typed + std::string(c.backspaces, '\b') + "Z\r");
        char line[80];
        read_line(line, sizeof line);

        std::string expected = typed.substr(0, typed.size() - c.backspaces) + "Z";
        EXPECT_EQ(line, expected);
        // The echo from row 2, column 34 on shows the line, then the blanked cells.
        std::string shown = headless_machine::row_text(2, 34, 46) + headless_machine::row_text(3);
        std::string blanks(typed.size() + 1 - expected.size(), ' ');
        EXPECT_EQ(shown.substr(0, typed.size()), (expected + blanks).substr(0, typed.size()));
        int cursor = 2 * 80 + 34 + static_cast<int>(expected.size());
        EXPECT_EQ(bios_cursor.row.load(), cursor / 80);
        EXPECT_EQ(bios_cursor.column.load(), cursor % 80);
        EXPECT_EQ(machine.bells, 0);
    }
}

}  // namespace
}  // namespace ravelbox
