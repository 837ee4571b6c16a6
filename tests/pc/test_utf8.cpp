// The one UTF-8 decoder, fed a byte at a time as the key decoder and the lab's
// JSON writer feed it: what each run of bytes makes.
#include <gtest/gtest.h>

#include <string>

#include "pc/utf8.h"

namespace ravelbox {
namespace {

using step = utf8_decoder::step;

struct decoding {
    std::string bytes;
    step last;           // what the last byte gives
    char32_t character;  // when it is one
};

// clang-format off
const decoding decodings[] = {
    {"A",                step::character,       U'A'},
    {"\xC3\xA9",         step::character,       0xE9},
    {"\xE2\x88\x9F",     step::character,       0x221F},
    {"\xF0\x9F\x98\x80", step::character,       0x1F600},
    {"\xF4\x8F\xBF\xBF", step::character,       0x10FFFF},
    {"\xC2\x80",         step::character,       0x80},
    {"\xC0",             step::not_a_character, 0},  // C0 and C1 lead nothing
    {"\xC1",             step::not_a_character, 0},
    {"\xE0\x80\x80",     step::not_a_character, 0},  // overlong
    {"\xF0\x80\x80\x80", step::not_a_character, 0},  // overlong
    {"\xED\xA0\x80",     step::not_a_character, 0},  // a surrogate
    {"\xF4\x90\x80\x80", step::not_a_character, 0},  // past U+10FFFF
    {"\xF5",             step::not_a_character, 0},
    {"\x80",             step::not_a_character, 0},  // a continuation alone
    {"\xE2\x88" "A",     step::cut_short,       0},
    {"\xC3\xC3",         step::cut_short,       0},
};
// clang-format on

TEST(utf8_decoder, makes_a_character_only_of_its_shortest_valid_form) {
    for (const decoding& d : decodings) {
        utf8_decoder decoder;
        step s = decoder.start(static_cast<std::uint8_t>(d.bytes[0]));
        for (std::size_t i = 1; i < d.bytes.size(); ++i) {
            ASSERT_EQ(s, step::more) << "byte " << i << " of case " << &d - decodings;
            s = decoder.next(static_cast<std::uint8_t>(d.bytes[i]));
        }
        EXPECT_EQ(s, d.last) << "case " << &d - decodings;
        if (d.last == step::character) {
            EXPECT_EQ(decoder.code_point(), d.character) << "case " << &d - decodings;
        }
    }
}

TEST(utf8_decoder, starts_afresh_after_a_character_cut_short) {
    utf8_decoder decoder;
    EXPECT_EQ(decoder.start(0xE2), step::more);
    EXPECT_EQ(decoder.next(0x88), step::more);
    EXPECT_EQ(decoder.start(0xC3), step::more);  // the byte not taken begins the next
    EXPECT_EQ(decoder.next(0xA9), step::character);
    EXPECT_EQ(decoder.code_point(), char32_t{0xE9});
}

}  // namespace
}  // namespace ravelbox
