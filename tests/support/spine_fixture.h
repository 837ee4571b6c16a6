// A headless PC with the program's settings and menus as at start.
#pragma once

#include "app/settings.h"
#include "sorts/algorithm_table.h"
#include "support/pc_fixture.h"
#include "ui/menu.h"

namespace ravelbox {

class spine_test : public pc_test {
  protected:
    spine_test() {
        reset_settings();
        algorithm_menu.item_count = algorithm_count;
    }
    ~spine_test() override { reset_settings(); }

    static key_word up() { return extended_key(scan::up); }
    static key_word down() { return extended_key(scan::down); }
    static key_word left() { return extended_key(scan::left); }
    static key_word right() { return extended_key(scan::right); }
    static constexpr key_word enter = 13;
};

}  // namespace ravelbox
