#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace ravelbox {
namespace {

// A chunk equal to `silence` stands for the escape timeout passing.
const std::string silence = "<silence>";

struct decoder_case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<key_event> expected;
};

key_event key(key_word k) {
    return {k, false};
}
key_event ext(std::uint8_t scan_code) {
    return {extended_key(scan_code), false};
}
const key_event ctrl_break{0, true};

std::vector<key_event> decode(const std::vector<std::string>& chunks) {
    key_decoder decoder;
    std::vector<key_event> keys;
    for (const std::string& chunk : chunks) {
        if (chunk == silence)
            decoder.timeout(keys);
        else
            decoder.feed(chunk, keys);
    }
    return keys;
}

// clang-format off
const decoder_case decoder_cases[] = {
    {"printable",              {"aZ5 ~"},                 {key('a'), key('Z'), key('5'), key(' '), key('~')}},
    {"enter_is_cr",            {"\r"},                    {key(13)}},
    {"line_feed_as_itself",    {"\n"},                    {key(10)}},
    {"delete_is_backspace",    {"\x7f"},                  {key(8)}},
    {"ctrl_h_is_backspace",    {"\x08"},                  {key(8)}},
    {"tab",                    {"\t"},                    {key(9)}},
    {"control_letters",        {"\x01\x1a"},              {key(1), key(26)}},
    {"nul_is_ctrl_at",         {std::string(1, '\0')},    {ext(0x03)}},
    {"ctrl_c_is_break",        {"a\x03" "b"},             {key('a'), ctrl_break, key('b')}},
    {"lone_escape_by_timeout", {"\x1b", silence},         {key(27)}},
    {"escape_then_key_later",  {"\x1b", silence, "x"},    {key(27), key('x')}},
    {"escape_alone_is_pending",{"\x1b"},                  {}},
    {"two_escapes",            {"\x1b\x1b", silence},     {key(27), key(27)}},
    {"alt_key",                {"\x1bx"},                 {key(27), key('x')}},
    {"csi_arrows",             {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
    {"ss3_arrows",             {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
    {"arrow_with_modifier",    {"\x1b[1;5A\x1b[1;2D"},    {ext(0x48), ext(0x4B)}},
    {"split_sequence",         {"\x1b", "[", "1;5", "C"}, {ext(0x4D)}},
    {"split_after_escape",     {"\x1b", "OB"},            {ext(0x50)}},
    {"home_end_csi",           {"\x1b[H\x1b[F"},          {ext(0x47), ext(0x4F)}},
    {"home_end_ss3",           {"\x1bOH\x1bOF"},          {ext(0x47), ext(0x4F)}},
    {"home_end_tilde",         {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~"}, {ext(0x47), ext(0x47), ext(0x4F), ext(0x4F)}},
    {"page_keys",              {"\x1b[5~\x1b[6~"},        {ext(0x49), ext(0x51)}},
    {"insert_delete",          {"\x1b[2~\x1b[3~"},        {ext(0x52), ext(0x53)}},
    {"delete_with_modifier",   {"\x1b[3;5~"},             {ext(0x53)}},
    {"f1_f4_ss3",              {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
    {"f1_f4_csi_modified",     {"\x1b[1;2P\x1b[1;5S"},    {ext(0x3B), ext(0x3E)}},
    {"f1_f5_tilde",            {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
                                                          {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
    {"f6_f10_tilde",           {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
                                                          {ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(0x44)}},
    {"f11_f12_tilde",          {"\x1b[23~\x1b[24~"},      {ext(0x85), ext(0x86)}},
    {"linux_console_f1_f5",    {"\x1b[[A\x1b[[E"},        {ext(0x3B), ext(0x3F)}},
    {"shift_tab",              {"\x1b[Z"},                {ext(0x0F)}},
    {"tilde_gaps_unknown",     {"\x1b[16~\x1b[22~\x1b[99~x"}, {key('x')}},
    {"unknown_csi_consumed",   {"\x1b[?1;2c" "a"},        {key('a')}},
    {"mouse_report_consumed",  {"\x1b[<0;12;5M" "b"},     {key('b')}},
    {"long_csi_consumed",      {"\x1b[" + std::string(100, '1') + "A" "c"}, {key('c')}},
    {"unknown_ss3_consumed",   {"\x1bOj" "d"},            {key('d')}},
    {"osc_bel_consumed",       {"\x1b]11;rgb:0000/0000/0000\x07" "e"}, {key('e')}},
    {"osc_st_consumed",        {"\x1b]0;title\x1b\\" "f"}, {key('f')}},
    {"osc_split",              {"\x1b]0;ti", "tle\x07", "g"}, {key('g')}},
    {"dcs_consumed",           {"\x1bPq#0;2;0;0;0\x1b\\" "h"}, {key('h')}},
    {"unfinished_csi_dropped", {"\x1b[1;", silence, "i"}, {key('i')}},
    {"csi_cut_by_escape",      {"\x1b[1;\x1b[A"},         {ext(0x48)}},
    {"csi_cut_by_ctrl_c",      {"\x1b[1\x03"},            {ctrl_break}},
    {"utf8_to_cp437",          {"\xc3\xa9\xe2\x96\x91\xe2\x98\xba"}, {key(0x82), key(0xB0), key(0x01)}},
    {"utf8_split",             {"\xe2\x96", "\x88"},      {key(0xDB)}},
    {"utf8_without_cp437",     {"\xe2\x82\xac" "j"},      {key('j')}},
    {"utf8_broken",            {"\xe2\x96" "k"},          {key('k')}},
    {"utf8_stray_continuation",{"\x80\xbf" "l"},          {key('l')}},
    {"utf8_overlong",          {"\xc0\xaf\xe0\x80\xaf" "m"}, {key('m')}},
    {"utf8_unfinished_dropped",{"\xe2", silence, "n"},    {key('n')}},
    {"keypad_enter_ss3",       {"\x1bOM"},                {key(13)}},
};
// clang-format on

class decoder_table : public ::testing::TestWithParam<decoder_case> {};

TEST_P(decoder_table, decodes_to_pc_keys) {
    EXPECT_EQ(decode(GetParam().chunks), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(key_decoder, decoder_table, ::testing::ValuesIn(decoder_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(key_decoder, pending_only_inside_a_sequence) {
    key_decoder decoder;
    std::vector<key_event> keys;
    EXPECT_FALSE(decoder.pending());
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("[", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("A", keys);
    EXPECT_FALSE(decoder.pending());
    decoder.feed("\xe2", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(keys, std::vector<key_event>{ext(0x48)});
}

// Whatever bytes came before, a timeout brings the decoder back to rest and
// the next key typed reads as itself.
TEST(key_decoder, random_bytes_never_leave_it_stuck) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    key_decoder decoder;
    std::vector<key_event> keys;
    for (int round = 0; round < 2000; ++round) {
        int length = next() % 24;
        for (int i = 0; i < length; ++i) {
            std::uint8_t b = next();
            if (b % 5 == 0) b = 0x1B;
            if (b % 7 == 0) b = '[';
            decoder.feed(b, keys);
        }
        decoder.timeout(keys);
        ASSERT_FALSE(decoder.pending());
        decoder.feed("q", keys);
        ASSERT_FALSE(keys.empty());
        ASSERT_EQ(keys.back(), key('q'));
    }
}

}  // namespace
}  // namespace ravelbox
