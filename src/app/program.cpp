/*
 * Checks the display, sets the text mode, then repeats one pass of the main menu until EXIT is
 * picked. Each pass shows the current settings, runs the menu and either changes a setting or
 * sorts. Choices travel between passes through current_settings and the menus' current_item
 * fields.
 */
#include "app/program.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/settings.h"
#include "pc/devices/machine.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "runner/perform_sort.h"
#include "sorts/algorithm_table.h"
#include "sorts/tick_break.h"
#include "title/title.h"
#include "ui/file_prompt.h"
#include "ui/menu.h"
#include "ui/status_line.h"
#include "ui/text_screen.h"

namespace ravelbox {

namespace {

// The values are positions in main_menu, whose result is switched on, so the order here must match
// the menu's.
enum main_item : std::int8_t {
    item_exit,
    item_set_input,
    item_perform_sort,
    item_choose_algorithm,
    item_slow_motion,
    item_text_filter,
    item_colors,
};

void start_up(int argc) {
    if (detect_display() < display_kind::ega) {
        write_message("Requires EGA or VGA display.\n");
        end_program(1);
    }
    if (set_video_mode(video_mode_text) == 0) {
        char message[32];
        std::snprintf(message, sizeof message, "Can't set video mode %u.", 3u);
        write_message(message);
        end_program(2);
    }
    hook_vectors();
    clear_screen();
    if (argc == 1) play_title();
    // Set before the first pass, so that the algorithm menu covers the whole table.
    algorithm_menu.item_count = algorithm_count;
}

// Puts the video mode back before the vectors are released; nothing after end_program is reached.
[[noreturn]] void exit_program() {
    set_video_mode(video_mode_restore);
    unhook_vectors();
    end_program(0);
}

void choose_input() {
    input_menu.current_item = run_menu(input_menu);
    // Item 1 is the file. The prompt's result replaces it as the current item, and input_source()
    // then reports that.
    if (input_menu.current_item == 1)
        input_menu.current_item =
            static_cast<std::int8_t>(prompt_file_name(current_settings.file_name));
}

void choose_colors() {
    settings& s = current_settings;
    color_menu.current_item = run_menu(color_menu);
    if (color_menu.current_item == 0) {
        text_color_menu.current_item = run_menu(text_color_menu);
        // The text colour is the low four bits: 0x1E with item 4 gives 0x10 + 4 = 0x14, the
        // background kept.
        s.page_attribute =
            static_cast<std::uint8_t>((s.page_attribute & 0xF0) + text_color_menu.current_item);
    } else {
        background_menu.current_item = run_menu(background_menu);
        s.page_attribute = static_cast<std::uint8_t>((background_menu.current_item << 4) +
                                                     (s.page_attribute & 0x0F));
    }
}

void main_pass() {
    settings& s = current_settings;
    reset_before_pass();
    show_status(s.slow_factor, s.file_name, s.filter, input_source(),
                algorithm_names[algorithm_index()], "");
    main_menu.current_item = run_menu(main_menu);
    switch (main_menu.current_item) {
        case item_exit:
            exit_program();
        case item_set_input:
            choose_input();
            break;
        case item_perform_sort:
            perform_sort(input_source(), algorithm_index(), s.slow_factor, s.file_name, s.filter,
                         screen_page(), s.page_attribute);
            break;
        case item_choose_algorithm:
            algorithm_menu.current_item = run_menu(algorithm_menu);
            break;
        case item_slow_motion:
            slow_menu.current_item = run_menu(slow_menu);
            // The menu position indexes the table, so both must list the factors in the same
            // order.
            s.slow_factor = slow_motion_table[slow_menu.current_item].factor;
            break;
        case item_text_filter:
            filter_menu.current_item = run_menu(filter_menu);
            s.filter = static_cast<text_filter>(filter_menu.current_item);
            break;
        case item_colors:
            choose_colors();
            break;
        default:
            break;
    }
}

}  // namespace

void run_program(int argc, char** argv) {
    // Comes before start_up, so help and version need no colour display.
    answer_command_line(argc, argv);
    start_up(argc);
    for (;;) main_pass();
}

}  // namespace ravelbox
