// The menu widget and the program's eight menus. A record never stores its own
// result: the caller makes the returned item the current one, so every menu
// reopens on the item last chosen from it.
#pragma once

#include <cstdint>

namespace ravelbox {

struct menu_record {
    std::uint8_t start_row;
    std::uint8_t start_column;
    std::uint8_t item_width;
    std::uint8_t item_count;
    const char* const* names;
    const char* const* help;
    const std::uint8_t* colors;
    std::int8_t current_item;
};

// The screens' layer's mutable state: the eight menus, each with the item it
// reopens on. The names below are the menus themselves, bound at compile time.
struct menu_state {
    menu_record main_menu;
    menu_record input_menu;
    menu_record algorithm_menu;  // item count 0 until start-up fills it in
    menu_record slow_menu;
    menu_record filter_menu;
    menu_record color_menu;
    menu_record text_color_menu;
    menu_record background_menu;
};

extern menu_state menus;

inline constexpr menu_record& main_menu = menus.main_menu;
inline constexpr menu_record& input_menu = menus.input_menu;
inline constexpr menu_record& algorithm_menu = menus.algorithm_menu;
inline constexpr menu_record& slow_menu = menus.slow_menu;
inline constexpr menu_record& filter_menu = menus.filter_menu;
inline constexpr menu_record& color_menu = menus.color_menu;
inline constexpr menu_record& text_color_menu = menus.text_color_menu;
inline constexpr menu_record& background_menu = menus.background_menu;

// Every current item back to 0 and the algorithm menu's count to 0, as at start.
void reset_menus();

constexpr std::int16_t menu_key_enter = 0;
constexpr std::int16_t menu_key_up = -1;
constexpr std::int16_t menu_key_down = -2;
constexpr std::int16_t menu_key_left = -3;
constexpr std::int16_t menu_key_right = -4;

std::int8_t run_menu(const menu_record& menu);
// How an item is drawn; any value but `normal` highlights it.
enum class menu_mode : std::int16_t { highlighted = 0, normal = 1 };
void draw_menu_item(const menu_record& menu, std::int16_t item, menu_mode mode);
std::int16_t read_menu_key();

}  // namespace ravelbox
