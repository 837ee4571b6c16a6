// The title image: three copies of the "Ravelbox" banner and a credit line,
// 23 rows of 80 cells, yellow on blue.
#pragma once

#include <array>
#include <cstdint>

namespace ravelbox {

constexpr int title_rows = 23;
constexpr int title_cells = title_rows * 80;  // 1840
constexpr std::uint8_t title_attribute = 0x1E;

// Where the pieces stand, so that tests can read the form back.
constexpr int banner_height = 7;
constexpr std::array<int, 3> banner_top_rows = {0, 8, 16};
constexpr int banner_left_column = 2;
constexpr int banner_right_column = 71;
constexpr int credit_column = 78;
constexpr int credit_top_row = 3;
// One character a row, rows 3 to 22, a word beside each banner, so that rows
// 7 and 15 stay blank.
constexpr char credit_text[] = "Demo written in 2026";

// Character byte then attribute byte for each of the 1840 cells, row by row.
extern const std::array<std::uint8_t, 2 * title_cells> title_image;

}  // namespace ravelbox
