/*
 * Runs the whole program on a simulated machine and checks what it shows, stores and leaves
 * behind. A test first queues its script, keys mixed with checks that are to happen between them,
 * and then calls run(), which comes back when the program exits. The script must therefore be
 * complete, down to the keys that choose EXIT, before run() is called. The fixture remembers the
 * item each menu was left on, so that a script can name the item it wants rather than count key
 * presses.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/program.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/video.h"
#include "support/spine_fixture.h"
#include "support/temp_folder.h"

namespace ravelbox {
namespace {

// Reads the 79 columns that text output uses. On a blank row the search gives npos, and npos + 1
// wraps to 0, so the result is an empty string.
std::string trimmed_row(int row) {
    std::string text = headless_machine::row_text(row, 0, 79);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Neither handler has to do anything: their addresses serve as marks by which a test can tell that
// the old vectors were put back.
void dos_ctrl_break() {}
void dos_tick() {}

class program : public spine_test {
  protected:
    // Runs the program with an argument (no title) until it ends; the exit code.
    int run() {
        char name[] = "ravelbox";
        char arg[] = "x";
        char* argv[] = {name, arg, nullptr};
        try {
            run_program(2, argv);
        } catch (const headless_exit& e) {
            return e.code;
        }
        // Reached when the program returns without an exit; no test expects -1, so such a run
        // fails.
        return -1;
    }
    // Keys that move a menu from `from` to `item` and pick it.
    void move_and_pick(int from, int item) {
        // At most one of the loops runs: from 5 to 0 gives five Ups, from 2 to 4 two Downs, and an
        // item already current needs Enter alone.
        for (int i = from; i < item; ++i) machine.press(down());
        for (int i = from; i > item; --i) machine.press(up());
        machine.press(enter);
    }
    // The scripts keep track of where each menu will reopen.
    void choose_main(int item) {
        move_and_pick(main_at_, item);
        main_at_ = item;
    }
    void pick_item(const menu_record& m, int item) {
        // A menu not seen before is entered in the map as 0, the item it opens on at start. The
        // reference lets the new position be stored after the keys are queued.
        int& at = at_[&m];
        move_and_pick(at, item);
        at = item;
    }
    void choose(int main_item, const menu_record& m, int item) {
        choose_main(main_item);
        pick_item(m, item);
    }

    int main_at_ = 0;
    std::map<const menu_record*, int> at_;
};

TEST_F(program, first_screen_and_exit) {
    // Set before the run, so that the program finds these handlers in place and has something to
    // restore at its exit.
    vector_of(interrupt::ctrl_break) = dos_ctrl_break;
    vector_of(interrupt::user_tick) = dos_tick;
    machine.then([] {
        EXPECT_EQ(trimmed_row(24), "radix exchange; random chars");
        EXPECT_EQ(headless_machine::attribute_at(24, 0), 0x0E);
        EXPECT_EQ(trimmed_row(23), "Return to DOS.");
        // The current item is drawn with its nibbles swapped, 0x47 becoming 0x74; item 1 on the
        // next row keeps the plain colour.
        EXPECT_EQ(headless_machine::attribute_at(0, 1), 0x74);
        EXPECT_EQ(headless_machine::attribute_at(1, 1), 0x47);
        EXPECT_FALSE(bios_cursor.visible());
        EXPECT_EQ(vector_table[0x1B].load(), &break_handler);
        EXPECT_EQ(vector_table[0x1C].load(), &tick_handler);
    });
    machine.press(enter);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(machine.in_text_mode);
    EXPECT_EQ(machine.mode_restores, 1);
    EXPECT_EQ(vector_table[0x1B].load(), &dos_ctrl_break);
    EXPECT_EQ(vector_table[0x1C].load(), &dos_tick);
    EXPECT_EQ(machine.output, "");
}

TEST_F(program, refuses_a_display_below_ega) {
    struct case_ {
        display_adapter adapter;
        int code;
    };
    for (case_ c : {
             case_{display_adapter::monochrome,      1},
             {display_adapter::cga,             1},
             {display_adapter::ega_beside_mono, 1}
    }) {
        machine.adapter_kind = c.adapter;
        machine.output.clear();
        EXPECT_EQ(run(), c.code);
        EXPECT_EQ(machine.output, "Requires EGA or VGA display.\n");
        EXPECT_EQ(machine.mode_sets, 0);
        // The vector is still null, so the refusal comes before any handler is installed, just as
        // the count of 0 above shows it comes before the mode is set.
        EXPECT_EQ(vector_table[0x1B].load(), nullptr);
    }
}

TEST_F(program, an_ega_goes_on) {
    machine.adapter_kind = display_adapter::ega;
    machine.press(enter);
    EXPECT_EQ(run(), 0);
}

TEST_F(program, a_small_terminal_cannot_have_mode_3) {
    // One row short of the 25 that text mode 3 has. The exit code 2 tells this failure from the
    // missing display's 1.
    machine.terminal_rows = 24;
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(machine.output, "Can't set video mode 3.");
    EXPECT_EQ(vector_table[0x1B].load(), nullptr);
    EXPECT_EQ(vector_table[0x1C].load(), nullptr);
}

TEST_F(program, slow_motion_choices_show_on_the_status_line) {
    const char* const shown[] = {
        "", "; slowed by 2", "; slowed by 4", "; slowed by 8", "; slowed by 16", "; slowed by 32"};
    const std::int16_t factors[] = {0, 1, 2, 4, 8, 16};  // label L pauses L / 2 ms
    // A mixed order makes the menu move both up and down from its last choice, and the 0 after the
    // 5 shows that the slow text goes away again.
    for (int item : {5, 0, 3, 1, 4, 2}) {
        choose(4, slow_menu, item);
        // The check runs later, inside run(), when the loop is over: item has to be captured by
        // value, while the two arrays outlive the run.
        machine.then([item, &shown, &factors] {
            EXPECT_EQ(trimmed_row(24), std::string("radix exchange; random chars") + shown[item]);
            EXPECT_EQ(current_settings.slow_factor, factors[item]);
        });
    }
    choose_main(0);
    EXPECT_EQ(run(), 0);
}

TEST_F(program, every_menu_reopens_on_its_last_choice) {
    choose(5, filter_menu, 3);
    machine.then(
        [] { EXPECT_EQ(trimmed_row(24), "radix exchange; random chars; lowercase text"); });
    choose(3, algorithm_menu, 12);
    machine.then([] { EXPECT_EQ(trimmed_row(24), "bubble sort; random chars; lowercase text"); });
    choose_main(3);
    machine.then([] {  // the algorithm menu opens on "bubble sort"
        // Item 12 of a menu whose first row is 3, one column right of its left edge at 23; 0x79 is
        // the menu's 0x97 with the nibbles swapped.
        EXPECT_EQ(headless_machine::attribute_at(3 + 12, 24), 0x79);
        EXPECT_EQ(trimmed_row(23),
                  "BUBBLE SORT.  The algorithm we all rewrite at least twice a year.");
    });
    // Enter alone picks "bubble sort" again, so the position the fixture remembers stays right
    // without pick_item.
    machine.press(enter);
    choose_main(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(filter_menu.current_item, 3);
    EXPECT_EQ(current_settings.filter, text_filter::lowercase);
    EXPECT_EQ(algorithm_menu.current_item, 12);
}

TEST_F(program, colour_menus_set_one_nibble_each) {
    choose_main(6);
    pick_item(color_menu, 0);
    pick_item(text_color_menu, 14);  // yellow text: 0x7E
    machine.then([] { EXPECT_EQ(current_settings.page_attribute, 0x7E); });
    // The main menu is already on item 6 and needs just Enter, while the colour menu has to move
    // from 0 to 1.
    choose_main(6);
    pick_item(color_menu, 1);
    machine.then([] {  // the background menu opens on "black" the first time
        EXPECT_EQ(headless_machine::attribute_at(7, 37), 0x70);
    });
    pick_item(background_menu, 1);  // blue background: 0x1E
    choose_main(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(current_settings.page_attribute, 0x1E);
}

TEST_F(program, keyboard_input_stays_chosen) {
    choose(1, input_menu, 2);
    machine.then([] { EXPECT_EQ(trimmed_row(24), "radix exchange; keyboard input"); });
    choose_main(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(input_menu.current_item, 2);
}

TEST_F(program, an_empty_file_name_falls_back_to_random_chars) {
    choose(1, input_menu, 1);
    machine.then([] {
        EXPECT_EQ(trimmed_row(23),
                  "Enter filename or pathname of input file; ENTER sans filename = random input.");
        EXPECT_TRUE(bios_cursor.visible());
        // The prompt's 11 characters fill columns 23 to 33, so the entry and the cursor start at
        // 34.
        EXPECT_EQ(headless_machine::row_text(2, 23, 11), " filename: ");
        EXPECT_EQ(headless_machine::attribute_at(2, 34), 0x17);
        EXPECT_EQ(headless_machine::attribute_at(2, 35), 0x00);
        EXPECT_EQ(bios_cursor.row.load(), 2);
        EXPECT_EQ(bios_cursor.column.load(), 34);
    });
    machine.press(enter);
    machine.then([] {
        EXPECT_EQ(trimmed_row(24), "radix exchange; random chars");
        EXPECT_FALSE(bios_cursor.visible());
    });
    choose_main(0);
    EXPECT_EQ(run(), 0);
    // The program itself moves the menu back from item 1 to 0, which the fixture's own record does
    // not follow; a script going on from here could not use pick_item on this menu.
    EXPECT_EQ(input_menu.current_item, 0);
    EXPECT_STREQ(current_settings.file_name, "");
}

TEST_F(program, an_openable_file_is_kept_with_its_name) {
    temp_folder folder;
    // An empty file will do, since the choice depends on its opening and not on its text.
    const std::string path = folder.write("text", "");
    choose(1, input_menu, 1);
    machine.type(path + "\r");
    // The words before the path take 27 characters, so a path of up to 52 is shown whole; a longer
    // one would make fit_to_width cut the line.
    machine.then([&path] { EXPECT_EQ(trimmed_row(24), "radix exchange; input file " + path); });
    choose_main(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(input_menu.current_item, 1);
    EXPECT_STREQ(current_settings.file_name, path.c_str());
}

TEST_F(program, ctrl_break_at_a_menu_stays_set_until_the_next_pass) {
    machine.then([this] { machine.ctrl_break(); });
    machine.press(down());
    machine.then([] { EXPECT_EQ(break_flag.load(), 1); });
    machine.press(enter);  // "set input"
    machine.then([] { EXPECT_EQ(break_flag.load(), 1); });
    machine.press(enter);  // random chars: the pass ends
    machine.then([] { EXPECT_EQ(break_flag.load(), 0); });
    // The keys are pressed directly here: the main menu reopens on item 1, and one Up leads back
    // to EXIT.
    machine.press(up());
    machine.press(enter);
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace ravelbox
