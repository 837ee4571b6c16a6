#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "terminal/cp437.h"
#include "terminal/key_decoder.h"
#include "terminal/palette.h"

namespace ravelbox {
namespace {

struct glyph_case {
    std::uint8_t byte;
    const char* utf8;
};

// clang-format off
const glyph_case glyph_cases[] = {
    {0x01, "\xE2\x98\xBA"},  // U+263A smiling face
    {0x03, "\xE2\x99\xA5"},  // U+2665 heart
    {0x7F, "\xE2\x8C\x82"},  // U+2302 house
    {0x41, "A"},
    {0x82, "\xC3\xA9"},      // U+00E9 e acute
    {0xB0, "\xE2\x96\x91"},  // U+2591 light shade
    {0xC4, "\xE2\x94\x80"},  // U+2500 box horizontal
    {0xDB, "\xE2\x96\x88"},  // U+2588 full block
    {0xE1, "\xC3\x9F"},      // U+00DF sharp s
    {0x00, " "},             // NUL draws blank
    {0xFF, " "},             // no-break space draws blank
};
// clang-format on

TEST(cp437, glyphs_as_utf8) {
    for (const glyph_case& c : glyph_cases) EXPECT_EQ(cp437_glyph(c.byte), c.utf8) << int(c.byte);
}

TEST(cp437, every_byte_has_its_own_glyph_and_maps_back) {
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        char32_t cp = cp437_code_point(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(seen.insert(cp).second) << "duplicate at " << b;
        EXPECT_EQ(cp437_byte_of(cp), b);
        EXPECT_FALSE(cp437_glyph(static_cast<std::uint8_t>(b)).empty());
    }
    EXPECT_EQ(cp437_byte_of(0x20AC), -1);  // the euro sign is not in code page 437
}

// A name typed at the prompt is held in code page 437 and opened as UTF-8:
// every character the keyboard can type goes back to the bytes the terminal
// sent for it, so the name shown is the name opened.
TEST(cp437, names_go_back_to_the_utf8_that_was_typed) {
    EXPECT_EQ(cp437_to_utf8("caf\x82.txt"), "caf\xC3\xA9.txt");
    EXPECT_EQ(cp437_to_utf8("/tmp/a b"), "/tmp/a b");
    EXPECT_EQ(cp437_to_utf8("\xE1\xFF\x01"), "\xC3\x9F\xC2\xA0\xE2\x98\xBA");
    EXPECT_EQ(cp437_to_utf8(""), "");
    for (int b = 0x20; b < 256; ++b) {
        const std::string typed = cp437_to_utf8(std::string(1, static_cast<char>(b)));
        key_decoder decoder;
        std::vector<key_event> keys;
        decoder.feed(typed, keys);
        ASSERT_EQ(keys.size(), 1u) << b;
        EXPECT_EQ(keys[0].key, b) << b;
        EXPECT_EQ(keys[0].action, key_action::key) << b;
    }
}

// A name given on the host in UTF-8 is taken as the keyboard would have
// typed it: each character to its byte, once, and back to the same bytes.
TEST(cp437, a_name_in_utf8_is_taken_as_the_keyboard_takes_it) {
    std::string text;
    for (int b = 1; b < 256; ++b) {
        const std::string utf8 = cp437_to_utf8(std::string(1, static_cast<char>(b)));
        ASSERT_TRUE(utf8_to_cp437(utf8, text)) << b;
        EXPECT_EQ(text, std::string(1, static_cast<char>(b))) << b;
    }
    ASSERT_TRUE(utf8_to_cp437("caf\xC3\xA9 \xE2\x96\x88.txt", text));
    EXPECT_EQ(text, "caf\x82 \xDB.txt");
    const char* const refused[] = {
        "\xE2\x82\xAC",  // the euro sign: no byte for it
        "caf\xC3",       // cut short
        "\xC3\x28",      // a lead byte without its continuation
        "\xC1\xA9",      // an overlong 'i'
        "\xA9",          // a continuation alone
        "\xE9t\xE9",     // Latin-1, not UTF-8
        "\xF0\x9F\x98\x80",
        "a\tb",  // a control character: 0x09 shows a glyph, not a tab
        "\x7F",  // DEL, whose byte shows a house
    };
    for (const char* utf8 : refused) EXPECT_FALSE(utf8_to_cp437(utf8, text)) << utf8;
}

struct colour_case {
    int vga;
    const char* name;
    int ansi;
    rgb palette;
};

// clang-format off
const colour_case colour_cases[] = {
    { 0, "black",         0, {0x00, 0x00, 0x00}},
    { 1, "blue",          4, {0x00, 0x00, 0xAA}},
    { 2, "green",         2, {0x00, 0xAA, 0x00}},
    { 3, "cyan",          6, {0x00, 0xAA, 0xAA}},
    { 4, "red",           1, {0xAA, 0x00, 0x00}},
    { 5, "magenta",       5, {0xAA, 0x00, 0xAA}},
    { 6, "brown",         3, {0xAA, 0x55, 0x00}},
    { 7, "white",         7, {0xAA, 0xAA, 0xAA}},
    { 8, "dark gray",     8, {0x55, 0x55, 0x55}},
    { 9, "light blue",   12, {0x55, 0x55, 0xFF}},
    {10, "light green",  10, {0x55, 0xFF, 0x55}},
    {11, "light cyan",   14, {0x55, 0xFF, 0xFF}},
    {12, "light red",     9, {0xFF, 0x55, 0x55}},
    {13, "light magenta",13, {0xFF, 0x55, 0xFF}},
    {14, "yellow",       11, {0xFF, 0xFF, 0x55}},
    {15, "bright white", 15, {0xFF, 0xFF, 0xFF}},
};
// clang-format on

TEST(palette, vga_colours_to_terminal_colours) {
    for (const colour_case& c : colour_cases) {
        EXPECT_EQ(ansi_colour(c.vga), c.ansi) << c.name;
        rgb p = vga_rgb(c.vga);
        EXPECT_EQ(p.red, c.palette.red) << c.name;
        EXPECT_EQ(p.green, c.palette.green) << c.name;
        EXPECT_EQ(p.blue, c.palette.blue) << c.name;
    }
}

}  // namespace
}  // namespace ravelbox
