/*
 * Checks the frame encoder in two ways. Random and hand-made screens are encoded and fed to a
 * virtual terminal, whose cells and cursor are compared with the screen image; small changes
 * listed in tables are compared byte for byte with the escape sequences expected. A view object
 * holds what the encoder believes the terminal shows, so a view and its virtual terminal go
 * through a chain of frames together, and the bytes have to reach the terminal in order and
 * without gaps. The last test does the same for grids of sizes other than 80 by 25.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "support/fail_on_fault.h"
#include "support/random_screen.h"
#include "support/virtual_terminal.h"
#include "terminal/cp437.h"
#include "terminal/frame_encoder.h"
#include "terminal/palette.h"

namespace ravelbox {
namespace {

using testing::virtual_terminal;
using testing::vt_cell;

// The colour the terminal should hold for a VGA colour number. VGA and ANSI number their colours
// differently: VGA 4 is red, which ANSI calls 1, hence 41 for the background of 0x47. The
// eight-colour mode shares the palette branch with ansi16, so bright yellow sent as bold and 33
// has to read back as the same colour as 93.
testing::colour colour_of(int vga, colour_mode mode) {
    return mode == colour_mode::truecolor ? virtual_terminal::rgb_of(vga_rgb(vga))
                                          : virtual_terminal::index_of(ansi_colour(vga));
}

vt_cell expected_cell(const text_cell& cell, colour_mode mode) {
    char32_t glyph = cp437_code_point(cell.character);
    // 0x00 and 0xFF look blank on the PC screen, so a space is expected whatever the code page
    // table returns for them.
    if (cell.character == 0x00 || cell.character == 0xFF) glyph = ' ';
    // The low four bits are the foreground, the next three the background and the top bit blink.
    // The shift binds tighter than the mask, so 0x9E gives foreground 14, then 9 & 7 = 1 as the
    // background, and blinks.
    return {glyph, colour_of(cell.attribute & 0x0F, mode), colour_of(cell.attribute >> 4 & 7, mode),
            (cell.attribute & 0x80) != 0};
}

// A fatal assertion in a helper returns from the helper alone, so the caller goes on after a wrong
// cell. The random test therefore asks HasFailure at the end of each round.
void expect_shows(const virtual_terminal& vt, const screen_image& image, colour_mode mode) {
    for (int i = 0; i < screen_cells; ++i) {
        ASSERT_EQ(vt.at(i / screen_columns, i % screen_columns), expected_cell(image[i], mode))
            << "cell " << i;
    }
}

void expect_cursor(const virtual_terminal& vt, const cursor_request& cursor) {
    EXPECT_EQ(vt.cursor_visible, cursor.visible);
    // A hidden cursor may stand wherever the last drawn cell left it, so its place is compared
    // only when it shows.
    if (cursor.visible) {
        EXPECT_EQ(vt.row, cursor.row);
        EXPECT_EQ(vt.column, cursor.column);
    }
}

// A changed screen as programs change it: a few runs of cells, some in the
// same colours as before, some single cells, sometimes everything.
screen_image changed_image(screen_image image, std::mt19937& rng) {
    std::uniform_int_distribution<int> runs(0, 12), start(0, screen_cells - 1), length(1, 30),
        byte(0, 255), kind(0, 3);
    int run_count = runs(rng);
    for (int r = 0; r < run_count; ++r) {
        int first = start(rng);
        int n = kind(rng) == 0 ? 1 : length(rng);
        auto attribute = static_cast<std::uint8_t>(byte(rng));
        for (int i = first; i < std::min(first + n, screen_cells); ++i) {
            image[i].character = static_cast<std::uint8_t>(byte(rng));
            if (kind(rng) != 0) image[i].attribute = attribute;
        }
    }
    // About one time in 13 the whole screen is replaced. As often, run_count is 0 and the image
    // mostly comes back unchanged, so that only the cursor can differ.
    if (runs(rng) == 0) image = random_image(rng);
    return image;
}

cursor_request random_cursor(std::mt19937& rng) {
    std::uniform_int_distribution<int> coin(0, 1), row(0, screen_rows - 1), column(0, 79);
    // Values in braces are computed left to right, so the three draws come in a fixed order and a
    // seed gives the same cursors again. As function arguments their order would be up to the
    // compiler.
    return {coin(rng) == 1, row(rng), column(rng)};
}

struct terminal_shape {
    const char* name;  // the case's name in the test's name
    colour_mode mode;
    // The screen image stays 80 by 25 in each shape. At 80 columns a character in column 79 leaves
    // the cursor waiting to wrap, while on a wider terminal it just steps to column 80, so the
    // encoder meets both.
    int columns;
    int rows;
};

void PrintTo(const terminal_shape& shape, std::ostream* os) {
    *os << shape.name;
}

class encoder_random : public ::testing::TestWithParam<terminal_shape> {};

// Over fixed-seed random screens: a chain of partial updates leaves the
// terminal exactly as a full redraw of the last screen does, and as the
// screen buffer says; nothing is sent that changes nothing.
TEST_P(encoder_random, partial_updates_end_as_a_full_redraw) {
    const terminal_shape shape = GetParam();
    std::mt19937 rng(20261222);
    virtual_terminal partial(shape.columns, shape.rows, testing::fail_on_fault);
    terminal_view front;
    screen_image image = random_image(rng);
    std::string out;
    for (int round = 0; round < 300; ++round) {
        cursor_request cursor = random_cursor(rng);
        out.clear();
        encode_frame(front, image, cursor, shape.mode, out);
        partial.feed(out);
        ASSERT_FALSE(partial.in_sync_update);
        ASSERT_EQ(front.cells, image);

        virtual_terminal full(shape.columns, shape.rows, testing::fail_on_fault);
        // A view made anew knows nothing of the terminal, so encoding against it gives the full
        // redraw that the partial updates are held against.
        terminal_view fresh;
        std::string full_out;
        encode_frame(fresh, image, cursor, shape.mode, full_out);
        full.feed(full_out);

        expect_shows(partial, image, shape.mode);
        expect_shows(full, image, shape.mode);
        expect_cursor(partial, cursor);
        expect_cursor(full, cursor);
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
        image = changed_image(image, rng);
    }
    EXPECT_EQ(partial.needless_sgr, 0);
    EXPECT_EQ(partial.needless_moves, 0);
}

// clang-format off
const terminal_shape terminal_shapes[] = {
    {"truecolor_80x25",  colour_mode::truecolor, 80,  25},
    {"ansi16_80x25",     colour_mode::ansi16,    80,  25},
    {"ansi8_80x25",      colour_mode::ansi8,     80,  25},
    {"ansi16_120x40",    colour_mode::ansi16,    120, 40},
    {"ansi16_200x60",    colour_mode::ansi16,    200, 60},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(frame_encoder, encoder_random, ::testing::ValuesIn(terminal_shapes),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(frame_encoder, the_rest_of_a_larger_terminal_is_black) {
    for (colour_mode mode : {colour_mode::truecolor, colour_mode::ansi16, colour_mode::ansi8}) {
        virtual_terminal vt(100, 30, testing::fail_on_fault);
        terminal_view front;
        screen_image image;
        image.fill({0xDB, 0x1E});
        std::string out;
        encode_frame(front, image, {}, mode, out);
        vt.feed(out);
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < 100; ++column)
                if (row >= 25 || column >= 80) {
                    ASSERT_EQ(vt.at(row, column).bg, colour_of(0, mode)) << row << "," << column;
                }
    }
}

TEST(frame_encoder, nothing_is_sent_when_nothing_changed) {
    terminal_view front;
    screen_image image;
    image[5] = {'x', 0x47};
    std::string out;
    cursor_request cursor{true, 3, 4};
    encode_frame(front, image, cursor, colour_mode::ansi16, out);
    ASSERT_FALSE(out.empty());
    out.clear();
    encode_frame(front, image, cursor, colour_mode::ansi16, out);
    EXPECT_EQ(out, "");
    // This frame is only there to hide the cursor, and its bytes are dropped; the next one then
    // asks for another hidden place.
    encode_frame(front, image, {false, 9, 9}, colour_mode::ansi16, out);
    out.clear();
    encode_frame(front, image, {false, 1, 2}, colour_mode::ansi16, out);  // hidden: moves nothing
    EXPECT_EQ(out, "");
}

// A terminal view that shows `image` with the cursor hidden at a known place.
terminal_view known_view(const screen_image& image) {
    terminal_view front;
    front.cells = image;
    front.cells_known = true;
    front.cursor_known = true;
    front.cursor_visible = false;
    // Cases whose cells use 0x07 therefore expect no colour sequence, while 0x47 needs just 41
    // because the foreground already matches.
    front.attribute = 0x07;
    return front;
}

struct update_case {
    const char* name;
    // Cell indices count row by row from 0, escape sequences from 1: index 81 is row 1, column 1,
    // and is reached with 2;2H.
    std::vector<std::pair<int, text_cell>> changes;
    cursor_request cursor;
    // The exact bytes, so a case also pins which move is chosen. A gap of one cell in the current
    // colours is bridged by writing it again, one byte against three for a forward move; in other
    // colours it is stepped over, as writing it would need two colour changes. From column 1 to 10
    // the move is 9C, and from row 0 to the start of row 3 it is a carriage return and three line
    // feeds.
    std::string expected;
};

// clang-format off
const update_case update_cases[] = {
    {"one_cell",              {{81, {'x', 0x07}}},                   {},
                              "\x1b[?2026h\x1b[2;2Hx\x1b[?2026l"},
    {"run_without_moves",     {{0, {'a', 0x07}}, {1, {'b', 0x07}}, {2, {'c', 0x07}}}, {},
                              "\x1b[?2026h\x1b[Habc\x1b[?2026l"},
    {"short_gap_bridged",     {{0, {'a', 0x07}}, {2, {'c', 0x07}}},  {},
                              "\x1b[?2026h\x1b[Ha c\x1b[?2026l"},
    {"long_gap_moved_over",   {{0, {'a', 0x07}}, {10, {'c', 0x07}}}, {},
                              "\x1b[?2026h\x1b[Ha\x1b[9Cc\x1b[?2026l"},
    {"gap_in_other_colours",  {{0, {'a', 0x47}}, {2, {'c', 0x47}}},  {},
                              "\x1b[?2026h\x1b[H\x1b[41ma\x1b[Cc\x1b[?2026l"},
    {"colour_sent_once",      {{0, {'a', 0x74}}, {1, {'b', 0x74}}},  {},
                              "\x1b[?2026h\x1b[H\x1b[31;47mab\x1b[?2026l"},
    {"blink_on_and_off",      {{0, {'a', 0x87}}, {1, {'b', 0x07}}},  {},
                              "\x1b[?2026h\x1b[H\x1b[5ma\x1b[25mb\x1b[?2026l"},
    {"next_row_by_cr_lf",     {{79, {'a', 0x07}}, {80, {'b', 0x07}}}, {},
                              "\x1b[?2026h\x1b[1;80Ha\r\nb\x1b[?2026l"},
    {"three_rows_down",       {{5, {'a', 0x07}}, {240, {'b', 0x07}}}, {},
                              "\x1b[?2026h\x1b[1;6Ha\r\n\n\nb\x1b[?2026l"},
    {"row_start_and_forward", {{5, {'a', 0x07}}, {81, {'b', 0x07}}}, {},
                              "\x1b[?2026h\x1b[1;6Ha\r\n\x1b[Cb\x1b[?2026l"},
    {"far_down_by_position",  {{5, {'a', 0x07}}, {405, {'b', 0x07}}}, {},
                              "\x1b[?2026h\x1b[1;6Ha\x1b[6;6Hb\x1b[?2026l"},
    {"same_row_back_by_cr",   {{79, {'a', 0x07}}}, {true, 0, 2},
                              "\x1b[?2026h\x1b[1;80Ha\r\x1b[2C\x1b[?25h\x1b[?2026l"},
    {"last_cell",             {{1999, {'x', 0x07}}},                 {},
                              "\x1b[?2026h\x1b[25;80Hx\x1b[?2026l"},
    {"colour_only_last_row",  {{1920, {' ', 0x47}}},                 {},
                              "\x1b[?2026h\x1b[25;1H\x1b[41m \x1b[?2026l"},
    {"first_and_last_rows",   {{0, {'a', 0x07}}, {1999, {'b', 0x07}}}, {},
                              "\x1b[?2026h\x1b[Ha\x1b[25;80Hb\x1b[?2026l"},
    {"cursor_only",           {},                                    {true, 24, 0},
                              "\x1b[?2026h\x1b[25;1H\x1b[?25h\x1b[?2026l"},
    {"cursor_after_text",     {{0, {'a', 0x07}}},                    {true, 0, 1},
                              "\x1b[?2026h\x1b[Ha\x1b[?25h\x1b[?2026l"},
};
// clang-format on

void PrintTo(const update_case& c, std::ostream* os) {
    *os << c.name;
}

class encoder_update : public ::testing::TestWithParam<update_case> {};

TEST_P(encoder_update, sends_only_what_changed) {
    screen_image before;
    terminal_view front = known_view(before);
    screen_image after = before;
    for (const auto& [index, cell] : GetParam().changes) after[index] = cell;
    std::string out;
    encode_frame(front, after, GetParam().cursor, colour_mode::ansi16, out);
    EXPECT_EQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(frame_encoder, encoder_update, ::testing::ValuesIn(update_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(frame_encoder, cursor_is_hidden_while_cells_are_drawn) {
    screen_image image;
    terminal_view front = known_view(image);
    std::string out;
    encode_frame(front, image, {true, 2, 2}, colour_mode::ansi16, out);
    image[0] = {'z', 0x07};
    out.clear();
    encode_frame(front, image, {true, 2, 2}, colour_mode::ansi16, out);
    // Hide, draw, go back to row 2, column 2 (written 3;3) and show again: the requested cursor
    // did not change, but drawing moved the real one.
    EXPECT_EQ(out, "\x1b[?2026h\x1b[?25l\x1b[Hz\x1b[3;3H\x1b[?25h\x1b[?2026l");
}

struct sgr_case {
    // The attribute the terminal has now, or -1 when it is unknown; then the sequence starts with
    // a reset and names both colours. It is an int because every byte value is a real attribute.
    int previous;
    std::uint8_t attribute;
    colour_mode mode;
    // In ansi8, going from 0x4F to 0x47 has to end bold, and the reset wipes the background as
    // well, so 41 is sent again though it did not change. From 0x4F to 0x4E bold stays and 33 is
    // enough.
    const char* expected;
};

// clang-format off
const sgr_case sgr_cases[] = {
    {-1,   0x47, colour_mode::ansi16,    "\x1b[0;37;41m"},
    {-1,   0x74, colour_mode::ansi16,    "\x1b[0;31;47m"},
    {-1,   0x0E, colour_mode::ansi16,    "\x1b[0;93;40m"},
    {-1,   0x9E, colour_mode::ansi16,    "\x1b[0;93;44;5m"},
    {-1,   0x61, colour_mode::ansi16,    "\x1b[0;34;43m"},
    {-1,   0x47, colour_mode::truecolor, "\x1b[0;38;2;170;170;170;48;2;170;0;0m"},
    {-1,   0x6E, colour_mode::truecolor, "\x1b[0;38;2;255;255;85;48;2;170;85;0m"},
    {0x47, 0x74, colour_mode::ansi16,    "\x1b[31;47m"},
    {0x47, 0x4F, colour_mode::ansi16,    "\x1b[97m"},
    {0x47, 0x17, colour_mode::ansi16,    "\x1b[44m"},
    {0x47, 0xC7, colour_mode::ansi16,    "\x1b[5m"},
    {0xC7, 0x47, colour_mode::ansi16,    "\x1b[25m"},
    {0x47, 0x47, colour_mode::ansi16,    ""},
    {0x47, 0x41, colour_mode::truecolor, "\x1b[38;2;0;0;170m"},
    // Eight colours: the bright half is bold, and only a reset ends bold.
    {-1,   0x47, colour_mode::ansi8,     "\x1b[0;37;41m"},
    {-1,   0x0E, colour_mode::ansi8,     "\x1b[0;1;33;40m"},
    {-1,   0x9E, colour_mode::ansi8,     "\x1b[0;1;33;44;5m"},
    {0x47, 0x4F, colour_mode::ansi8,     "\x1b[1;37m"},
    {0x4F, 0x4E, colour_mode::ansi8,     "\x1b[33m"},
    {0x4F, 0x1F, colour_mode::ansi8,     "\x1b[44m"},
    {0x4F, 0x47, colour_mode::ansi8,     "\x1b[0;37;41m"},
    {0xCF, 0x47, colour_mode::ansi8,     "\x1b[0;37;41m"},
};
// clang-format on

TEST(frame_encoder, sgr_sends_only_the_colours_that_change) {
    for (const sgr_case& c : sgr_cases) {
        std::string out;
        append_sgr(c.previous, c.attribute, c.mode, out);
        EXPECT_EQ(out, c.expected) << c.previous << " -> " << int(c.attribute);
    }
}

}  // namespace
}  // namespace ravelbox

namespace ravelbox {
namespace {

// A grid as large as the terminal, its last column and last row included
// (where a written cell leaves the cursor waiting to wrap, and a line feed
// would scroll): a chain of partial updates shows what the grid says, and a
// grid of a new size is drawn whole.
TEST(frame_encoder, a_grid_of_the_terminal_s_size_is_drawn_as_it_changes) {
    for (const auto& [columns, rows] : {
             std::pair{161, 55},
             std::pair{81,  28}
    }) {
        std::mt19937 rng(20261225);
        std::uniform_int_distribution<int> byte(0, 255), cell(0, columns * rows - 1), count(0, 40);
        testing::virtual_terminal vt(columns, rows, testing::fail_on_fault);
        grid_terminal_view front;
        cell_grid grid;
        grid.resize(columns, rows);
        for (text_cell& c : grid.cells)
            c = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
        std::string out;
        for (int round = 0; round < 60; ++round) {
            for (int n = count(rng); n > 0; --n)
                grid.cells[static_cast<std::size_t>(cell(rng))] = {
                    static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
            // The corners, now and then: the cells where wrapping and scrolling lurk.
            if (round % 7 == 0) grid.at(rows - 1, columns - 1).character ^= 0x41;
            // An XOR with a nonzero value changes the byte whatever it holds, where a random byte
            // could repeat it.
            if (round % 5 == 0) grid.at(0, columns - 1).character ^= 0x21;
            out.clear();
            encode_grid(front, grid, {}, colour_mode::ansi16, out);
            vt.feed(out);
            // The whole grid is compared, not just the changed cells, so a scroll or a wrap that
            // shifts other cells is caught.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    ASSERT_EQ(vt.at(r, c), expected_cell(grid.at(r, c), colour_mode::ansi16))
                        << columns << "x" << rows << ", round " << round << ", cell " << r << ","
                        << c;
        }
        EXPECT_EQ(vt.needless_moves, 0);
        // Unchanged: nothing at all.
        out.clear();
        encode_grid(front, grid, {}, colour_mode::ansi16, out);
        EXPECT_EQ(out, "");
    }
}

}  // namespace
}  // namespace ravelbox
