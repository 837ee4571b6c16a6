// The user's current choices: the only state that outlives one pass of the
// main loop. The input source and the algorithm are the current items of their
// menus.
#pragma once

#include <cstdint>

#include "page/page_choices.h"
#include "page/page_sources.h"
#include "ui/file_prompt.h"

namespace ravelbox {

struct settings {
    std::int16_t slow_factor = 0;
    text_filter filter = text_filter::none;
    std::uint8_t page_attribute = default_page_attribute;
    char file_name[file_name_size] = "";
};

extern settings current_settings;

page_input input_source();
std::int8_t algorithm_index();

// The defaults, and every menu back on its first item.
void reset_settings();

}  // namespace ravelbox
