/*
 * Draws a menu in columns of 23 rows and moves a highlight over it until Enter returns the chosen
 * index. Each pass highlights the current item, shows its help and waits for a key; after a key
 * other than Enter the item is redrawn plain before the index changes. The record is only read, so
 * the choice reaches the caller through the return value alone.
 */
#include "ui/menu.h"

#include <cstdio>

#include "pc/services/console.h"
#include "ui/text_screen.h"

namespace ravelbox {

namespace {
constexpr int menu_rows = 23;  // rows 0 to 22; a longer menu goes on in a further column
constexpr std::uint8_t help_attribute = 0x07;
constexpr int help_row = 23;

void show_help(const menu_record& menu, int item) {
    clear_row(help_row, 0);
    put_text(menu.help[item], help_row, 0, help_attribute);
}
}  // namespace

void draw_menu_item(const menu_record& menu, std::int16_t item, menu_mode mode) {
    int line = menu.start_row + item;
    int row = line % menu_rows;
    int column = menu.start_column + (menu.item_width + 1) * (line / menu_rows);
    char text[80];
    std::snprintf(text, sizeof text, " %-*s", static_cast<int>(menu.item_width), menu.names[item]);
    std::uint8_t color = menu.colors[item];
    // Highlighting swaps foreground and background: 0x17 becomes 0x71, the cast dropping the bits
    // shifted past eight.
    std::uint8_t attribute =
        mode == menu_mode::normal ? color : static_cast<std::uint8_t>((color << 4) | (color >> 4));
    put_text(text, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), attribute);
}

std::int16_t read_menu_key() {
    for (;;) {
        int key = read_key();
        if (key == 13) return menu_key_enter;
        if (key == 0) {
            // An extended key arrives as 0 and then a scan code; the code is consumed even when
            // unknown, so that it is not taken for a key of its own.
            switch (read_key()) {
                case 0x48:
                    return menu_key_up;
                case 0x50:
                    return menu_key_down;
                case 0x4B:
                    return menu_key_left;
                case 0x4D:
                    return menu_key_right;
                default:
                    break;
            }
        }
        ring_bell();
    }
}

std::int8_t run_menu(const menu_record& menu) {
    for (std::int16_t i = 0; i < menu.item_count; ++i) draw_menu_item(menu, i, menu_mode::normal);
    int h = menu.current_item;
    for (;;) {
        draw_menu_item(menu, static_cast<std::int16_t>(h), menu_mode::highlighted);
        show_help(menu, h);
        int n = h;
        switch (read_menu_key()) {
            case menu_key_enter:
                clear_row(help_row, 0);
                return static_cast<std::int8_t>(h);
            case menu_key_up:
                if (h > 0) n = h - 1;
                break;
            case menu_key_down:
                if (h < menu.item_count - 1) n = h + 1;
                break;
            case menu_key_left:
                if (h >= menu_rows)
                    n = h - menu_rows;
                else
                    ring_bell();
                break;
            case menu_key_right:
                // One column over is 23 items on: of 30 items, 5 goes to 28, while 7 would need 30
                // and rings.
                if (h + menu_rows < menu.item_count)
                    n = h + menu_rows;
                else
                    ring_bell();
                break;
            default:
                break;
        }
        draw_menu_item(menu, static_cast<std::int16_t>(h), menu_mode::normal);
        h = n;
    }
}

}  // namespace ravelbox
