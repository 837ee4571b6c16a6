#include <gtest/gtest.h>

#include <string>

#include "support/spine_fixture.h"

namespace ravelbox {
namespace {

using menu = spine_test;

TEST_F(menu, arrows_move_and_enter_picks) {
    machine.press(down());
    machine.press(down());
    machine.press(up());
    machine.press(enter);
    EXPECT_EQ(run_menu(main_menu), 1);
    EXPECT_EQ(machine.bells, 0);
}

TEST_F(menu, edges_are_silent_and_sideways_rings_in_a_single_column) {
    struct case_ {
        key_word key;
        std::int8_t start;
        std::int8_t result;
        int bells;
    };
    const case_ cases[] = {
        {up(),                     0, 0, 0}, // top: nothing moves, no bell
        {down(),                   6, 6, 0}, // last item
        {left(),                   3, 3, 1}, // 23 items or fewer: Left rings
        {right(),                  3, 3, 1}, // and so does Right
        {'a',                      2, 2, 1}, // any other key rings once
        {27,                       2, 2, 1}, // Escape
        {extended_key(scan::f1),   2, 2, 1},
        {extended_key(scan::home), 2, 2, 1},
        {extended_key(scan::del),  2, 2, 1},
    };
    for (const case_& c : cases) {
        machine.bells = 0;
        main_menu.current_item = c.start;
        machine.press(c.key);
        machine.press(enter);
        EXPECT_EQ(run_menu(main_menu), c.result) << c.key;
        EXPECT_EQ(machine.bells, c.bells) << c.key;
    }
}

TEST_F(menu, enter_blanks_the_help_line_and_leaves_the_item_highlighted) {
    machine.then([] {
        EXPECT_EQ(headless_machine::row_text(23, 0, 14), "Return to DOS.");
        EXPECT_EQ(headless_machine::attribute_at(23, 0), 0x07);
    });
    machine.press(down());
    machine.then([] {
        std::string help = "Specify source of input for page of text to be sorted.";
        EXPECT_EQ(headless_machine::row_text(23, 0, int(help.size())), help);
        EXPECT_EQ(headless_machine::row_text(23, int(help.size()), 79 - int(help.size())),
                  std::string(79 - help.size(), ' '));
    });
    machine.press(enter);
    EXPECT_EQ(run_menu(main_menu), 1);
    EXPECT_EQ(headless_machine::row_text(23, 0, 79), std::string(79, ' '));
    EXPECT_EQ(headless_machine::attribute_at(1, 0), 0x74);  // highlighted
    EXPECT_EQ(headless_machine::attribute_at(0, 0), 0x47);  // normal
}

TEST_F(menu, items_stand_at_their_rows_and_columns) {
    machine.press(enter);
    run_menu(input_menu);
    // " %-9s": "random chars" is longer than the field and is written whole.
    EXPECT_EQ(headless_machine::row_text(1, 23, 13), " random chars");
    EXPECT_EQ(headless_machine::attribute_at(1, 35), 0x79);  // highlighted 0x97 with bit 7 dropped
    EXPECT_EQ(headless_machine::attribute_at(1, 36), 0x07);  // untouched
    EXPECT_EQ(headless_machine::row_text(2, 23, 10), " file     ");
    EXPECT_EQ(headless_machine::attribute_at(2, 23), 0x17);
    EXPECT_EQ(headless_machine::attribute_at(2, 32), 0x17);
    EXPECT_EQ(headless_machine::attribute_at(2, 33), 0x07);
    EXPECT_EQ(headless_machine::row_text(3, 23, 10), " keyboard ");
}

TEST_F(menu, main_menu_items_are_the_field_width) {
    machine.press(enter);
    run_menu(main_menu);
    EXPECT_EQ(headless_machine::row_text(0, 0, 23), " EXIT                  ");
    EXPECT_EQ(headless_machine::row_text(3, 0, 23), " choose sort algorithm ");
    EXPECT_EQ(headless_machine::attribute_at(3, 22), 0x47);
    EXPECT_EQ(headless_machine::attribute_at(3, 23), 0x07);
}

TEST_F(menu, colour_items_show_with_bit_seven_dropped) {
    struct case_ {
        menu_record* record;
        std::int8_t item;
        std::uint8_t normal, highlighted;
    };
    const case_ cases[] = {
        {&text_color_menu, 1,  0x71, 0x1F}, // blue on light gray, bright white on blue
        {&text_color_menu, 9,  0x79, 0x1F}, // light blue: highlighted on blue
        {&text_color_menu, 14, 0x7E, 0x6F}, // yellow: highlighted on brown
        {&text_color_menu, 7,  0x70, 0x0F}, // white: black on light gray
        {&text_color_menu, 8,  0x70, 0x0F},
        {&text_color_menu, 15, 0x70, 0x0F},
        {&background_menu, 4,  0x4F, 0x74}, // bright white on red, red on light gray
        {&background_menu, 7,  0x0F, 0x70}, // white: bright white on black
    };
    for (const case_& c : cases) {
        menu_record& m = *c.record;
        int row = m.start_row + c.item;
        draw_menu_item(m, c.item, menu_mode::normal);
        EXPECT_EQ(headless_machine::attribute_at(row, m.start_column), c.normal) << int(c.item);
        draw_menu_item(m, c.item, menu_mode::highlighted);
        EXPECT_EQ(headless_machine::attribute_at(row, m.start_column), c.highlighted)
            << int(c.item);
    }
}

TEST_F(menu, a_long_menu_goes_on_in_a_further_column) {
    // No menu of the program has more than 16 items; a record made for the test
    // shows the layout rule and the sideways keys.
    const char* names[30];
    const char* help[30];
    std::uint8_t colors[30];
    for (int i = 0; i < 30; ++i) {
        names[i] = "item";
        help[i] = "";
        colors[i] = 0x17;
    }
    menu_record tall{0, 0, 5, 30, names, help, colors, 0};
    machine.press(right());
    machine.press(right());  // 23 + 23 is past the end: bell
    machine.press(left());
    machine.press(left());  // item 0: bell
    machine.press(right());
    machine.press(enter);
    EXPECT_EQ(run_menu(tall), 23);
    EXPECT_EQ(machine.bells, 2);
    EXPECT_EQ(headless_machine::row_text(0, 6, 6), " item ");
    EXPECT_EQ(headless_machine::attribute_at(0, 6), 0x71);
}

TEST_F(menu, the_algorithm_menu_lists_the_table) {
    machine.press(enter);
    run_menu(algorithm_menu);
    for (int i = 0; i < algorithm_count; ++i) {
        std::string name = algorithm_names[i];
        EXPECT_EQ(headless_machine::row_text(3 + i, 24, int(name.size())), name);
        EXPECT_LE(name.size(), 21u);
        EXPECT_LE(std::string(algorithm_help[i]).size(), 77u);
    }
}

}  // namespace
}  // namespace ravelbox
