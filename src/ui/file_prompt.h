// Asks for the name of the input file on row 2, beside the input menu.
#pragma once

#include <cstdint>

namespace ravelbox {

constexpr int file_name_size = 80;  // 79 characters and the zero

// 1 when a file of the typed name can be opened, 0 for an empty line.
std::int16_t prompt_file_name(char* file_name);

}  // namespace ravelbox
