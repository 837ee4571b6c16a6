// The two sources that fill the page before a sort run: pseudo-random
// characters and a text file, both through the text filter. Every filled cell
// gets the page attribute; cells are filled in order from cell 0.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// Draws characters 0x00 to 0x7F until `filter` admits one, for each cell.
void fill_random(page_ref page, std::uint16_t count, int filter, std::uint8_t attribute);

// Reads the file in text mode (CR LF as LF, Ctrl-Z ends it) and puts every
// admitted byte into the next cell until the page is full. When the file ends
// first, or cannot be opened, the rest of the page gets the attribute and keeps
// its characters. Reports nothing.
void fill_from_file(page_ref page, std::uint16_t count, const char* file_name, int filter,
                    std::uint8_t attribute);

}  // namespace ravelbox
