// The page a lab command works on, filled as the program fills it: the Nth
// random page of the program's sequence (the generator starts where the
// program starts, and pages 1 to N - 1 are drawn with the same filter first),
// or a file read as a sort run reads it, through the text filter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/page_choices.h"
#include "page/text_filter.h"

namespace ravelbox::lab {

struct page_choice {
    long random_page = 1;  // when no file is named
    std::string file;
    text_filter filter = text_filter::none;
};

// The program's page attribute at start: black on light gray.
constexpr std::uint8_t page_attribute = default_page_attribute;

// Character byte then attribute byte, cell by cell: 1920 cells.
using page_image = std::vector<std::uint8_t>;

// False when the file cannot be opened, as the program's prompt would refuse it.
bool load_page(const page_choice& choice, page_image& page);

// "random page 1" or "file NAME".
std::string source_text(const page_choice& choice);

// The filter menu's name of a filter, and the filter of a name (the menu's,
// or its name in the code); false for a name that is neither.
const char* filter_name(text_filter filter);
bool find_filter(const std::string& name, text_filter& filter);

}  // namespace ravelbox::lab
