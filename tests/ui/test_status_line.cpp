/*
 * Checks the bottom screen row as a user would see it: show_status gets the settings, then row 24
 * is read back from the headless machine and compared with the full text. Other tests cover the
 * width rule, first on fit_to_width alone and then through show_status: a line over 79 characters
 * appears as "..." and its last 76, so the key prompt at the end survives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/devices/video.h"
#include "support/pc_fixture.h"
#include "ui/status_line.h"

namespace ravelbox {
namespace {

std::string status_row() {
    // Trailing blanks are cut so that expected texts need no padding. On a blank row
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty string.
    std::string row = headless_machine::row_text(24, 0, 79);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

using status_line = pc_test;

TEST_F(status_line, composes_the_settings_in_order) {
    struct case_ {
        std::int16_t slow, filter;
        std::int8_t source;
        const char* text;
        const char* shown;
    };
    // The speed shown is twice slow: 4 gives 8, 16 gives 32, and 0 leaves the part out. Filters 0,
    // -1 and 9 add no text; source 3 has an empty text but keeps its separator, hence "; ;".
    const case_ cases[] = {
        {0,  0,  0, "",                 "radix exchange; random chars"                      },
        {4,  3,  1, ": ENTER to start",
         "radix exchange; input file a.txt; lowercase text; slowed by 8: ENTER to start"    },
        {0,  1,  2, "",                 "radix exchange; keyboard input; alphanumeric text" },
        {0,  2,  0, "",                 "radix exchange; random chars; alphabetic text"     },
        {0,  4,  0, "",                 "radix exchange; random chars; numeric text"        },
        {0,  5,  0, "",                 "radix exchange; random chars; all printing chars"  },
        {0,  6,  0, "",                 "radix exchange; random chars; all chars but ' '"   },
        {0,  7,  0, "",                 "radix exchange; random chars; punctuation marks"   },
        {0,  8,  0, "",                 "radix exchange; random chars; uppercase text"      },
        {16, 9,  3, "",                 "radix exchange; ; slowed by 32"                    },
        {1,  -1, 0, " -- BREAK",        "radix exchange; random chars; slowed by 2 -- BREAK"},
    };
    for (const case_& c : cases) {
        reset_video();
        // The menus' item numbers, also ones no menu has.
        show_status(c.slow, "a.txt", text_filter{c.filter}, page_input{c.source}, "radix exchange",
                    c.text);
        EXPECT_EQ(status_row(), c.shown);
        EXPECT_EQ(headless_machine::attribute_at(24, 0), 0x0E);
    }
}

TEST(fit_to_width, keeps_79_and_cuts_80_to_the_last_76) {
    std::string s79(79, 'a');
    char buf[200];
    std::strcpy(buf, s79.c_str());
    EXPECT_EQ(std::string(fit_to_width(buf)), s79);

    // Dropping "0123" leaves 76 characters, and the three dots bring the line to 79.
    std::string s80 = "0123" + std::string(76, 'b');
    std::strcpy(buf, s80.c_str());
    EXPECT_EQ(std::string(fit_to_width(buf)), "..." + std::string(76, 'b'));

    std::string s175 = std::string(140, 'x') + "-- BREAK; ENTER to continue" + std::string(8, 'y');
    std::strcpy(buf, s175.c_str());
    std::string cut = fit_to_width(buf);
    EXPECT_EQ(cut.size(), 79u);
    EXPECT_EQ(cut, "..." + s175.substr(s175.size() - 76));
}

TEST_F(status_line, holds_the_longest_form_and_keeps_its_end) {
    std::string name(79, 'n');
    show_status(16, name.c_str(), text_filter::printable, page_input::file, "median-of-3 quicksort",
                " -- BREAK; ENTER to continue");
    std::string composed = "median-of-3 quicksort; input file " + name +
                           "; all printing chars; slowed by 32 -- BREAK; ENTER to continue";
    EXPECT_EQ(composed.size(), 175u);
    // The last 76 characters are the 62 from "; all printing chars" onwards and 14 of the name.
    EXPECT_EQ(status_row(), "..." + composed.substr(composed.size() - 76));
}

}  // namespace
}  // namespace ravelbox
