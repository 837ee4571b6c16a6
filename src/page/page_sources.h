// The two sources that fill the page before a sort run: pseudo-random
// characters and a text file, both through the text filter. Every filled cell
// gets the page attribute; cells are filled in order from cell 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "page/text_file.h"
#include "page/text_filter.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// Where the page comes from: the input menu's items, in its order.
enum class page_input : std::int8_t {
    random_chars,
    file,
    keyboard,  // not implemented: the page stays as the cleared screen left it
};

// Draws characters 0x00 to 0x7F until `filter` admits one, for each cell.
void fill_random(page_ref page, std::uint16_t count, text_filter filter, std::uint8_t attribute);

// Reads the file in text mode (CR LF as LF, Ctrl-Z ends it) and puts every
// admitted byte into the next cell until the page is full. When the file ends
// first, or cannot be opened, or a Ctrl-Break stops the reading (at the next
// block of the file), the rest of the page gets the attribute and keeps its
// characters. Reports nothing, but to `progress` where one is given.
void fill_from_file(page_ref page, std::uint16_t count, const char* file_name, text_filter filter,
                    std::uint8_t attribute, const read_progress* progress = nullptr);

// The same from a text held in memory, its bytes read as a file's would be.
void fill_from_text(page_ref page, std::uint16_t count, std::string_view text, text_filter filter,
                    std::uint8_t attribute);

// What both read by: every admitted byte of `file` into the next cell until
// the page is full; the rest of the page gets the attribute.
void fill_from_reader(page_ref page, std::uint16_t count, text_file_reader& file,
                      text_filter filter, std::uint8_t attribute);

}  // namespace ravelbox
