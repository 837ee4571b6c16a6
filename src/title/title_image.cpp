#include "title/title_image.h"

#include <string_view>

namespace ravelbox {

namespace {

// Block capitals, 7 wide and 7 high. Upright strokes are two columns wide and
// cross strokes one row high, which look equally heavy in a text cell that is
// about twice as high as it is wide.
using glyph = std::array<std::string_view, banner_height>;

// clang-format off
constexpr std::array<glyph, 8> banner_glyphs = {{
    {"######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"},  // R
    {"..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##"},  // A
    {"##...##", "##...##", "##...##", "##...##", ".##.##.", ".##.##.", "..###.."},  // V
    {"#######", "##.....", "##.....", "######.", "##.....", "##.....", "#######"},  // E
    {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "#######"},  // L
    {"######.", "##...##", "##...##", "######.", "##...##", "##...##", "######."},  // B
    {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."},  // O
    {"##...##", "##...##", ".##.##.", "..###..", ".##.##.", "##...##", "##...##"},  // X
}};
// clang-format on

constexpr int glyph_width = 7;
constexpr int glyph_gap = 2;  // 8 x 7 + 7 x 2 = 70 columns, 2 to 71
static_assert(banner_left_column + 8 * glyph_width + 7 * glyph_gap - 1 == banner_right_column);
static_assert([] {
    for (const glyph& g : banner_glyphs)
        for (std::string_view row : g)
            if (row.size() != glyph_width) return false;
    return true;
}());
static_assert(credit_top_row + sizeof credit_text - 1 == title_rows);
static_assert(credit_text[7 - credit_top_row] == ' ' && credit_text[15 - credit_top_row] == ' ');

constexpr void put_cell(std::array<std::uint8_t, 2 * title_cells>& image, int row, int column,
                        char c) {
    image[static_cast<std::size_t>(2 * (row * 80 + column))] = static_cast<std::uint8_t>(c);
}

// Every copy of the banner restarts its alphabet at A, so the three copies are
// the same cell for cell.
constexpr void draw_banner(std::array<std::uint8_t, 2 * title_cells>& image, int top) {
    int letter = 0;
    for (int r = 0; r < banner_height; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int x = 0; x < glyph_width; ++x) {
                if (banner_glyphs[g][r][x] != '#') continue;
                int column = banner_left_column + g * (glyph_width + glyph_gap) + x;
                put_cell(image, top + r, column, static_cast<char>('A' + letter));
                letter = (letter + 1) % 26;
            }
        }
    }
}

constexpr std::array<std::uint8_t, 2 * title_cells> make_title_image() {
    std::array<std::uint8_t, 2 * title_cells> image{};
    for (int i = 0; i < title_cells; ++i) {
        image[2 * i] = ' ';
        image[2 * i + 1] = title_attribute;
    }
    for (int top : banner_top_rows) draw_banner(image, top);
    for (int i = 0; credit_text[i] != '\0'; ++i)
        put_cell(image, credit_top_row + i, credit_column, credit_text[i]);
    return image;
}

}  // namespace

constexpr std::array<std::uint8_t, 2 * title_cells> title_image = make_title_image();

}  // namespace ravelbox
