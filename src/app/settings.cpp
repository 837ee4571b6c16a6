#include "app/settings.h"

#include "ui/menu.h"

namespace ravelbox {

settings current_settings;

std::int8_t input_source() {
    return input_menu.current_item;
}
std::int8_t algorithm_index() {
    return algorithm_menu.current_item;
}

void reset_settings() {
    current_settings = settings{};
    reset_menus();
}

}  // namespace ravelbox
