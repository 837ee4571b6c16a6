/*
 * Defines the shared settings object and reads the input source and algorithm from their menus,
 * keeping no second copy.
 */
#include "app/settings.h"

#include "ui/menu.h"

namespace ravelbox {

settings current_settings;

page_input input_source() {
    return static_cast<page_input>(input_menu.current_item);
}
std::int8_t algorithm_index() {
    return algorithm_menu.current_item;
}

void reset_settings() {
    current_settings = settings{};
    reset_menus();
}

}  // namespace ravelbox
