#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace ravelbox {
namespace {

// A chunk made by pause(ms) stands for that much silence between reads; the
// keyboard device calls timeout only after escape_timeout_ms of it.
std::string pause(int ms) {
    return "<pause " + std::to_string(ms) + ">";
}
// Built before decoder_cases, which copies it: objects in one file are initialised in the order
// they are defined, so this has to stay above the table.
const std::string silence = pause(key_decoder::escape_timeout_ms);

struct decoder_case {
    const char* name;
    // The decoder has to carry a sequence from one chunk to the next. A literal is broken up after
    // a hex escape when the next letter is a hex digit: written as one, \x03b would be the single
    // byte 0x3B.
    std::vector<std::string> chunks;
    std::vector<key_event> expected;
    // Empty means no interrupt or suspend character is set: Ctrl-Z then reads as key 26, while
    // Ctrl-C is a break with or without them.
    signal_characters signals = {};
};

// gtest names a failing case by this rather than by its bytes.
void PrintTo(const decoder_case& c, std::ostream* os) {
    *os << c.name;
}

key_event key(key_word k) {
    return {k, key_action::key};
}
// A key without a character, such as cursor up, which is ext(0x48) whether it comes as ESC [ A or
// ESC O A.
key_event ext(std::uint8_t scan_code) {
    return {extended_key(scan_code), key_action::key};
}
const key_event ctrl_break{0, key_action::ctrl_break};
const key_event suspend{0, key_action::suspend};
// Expected for a well-formed character that the code page lacks, such as the euro sign. Malformed
// UTF-8 gives no event at all: a broken E2 96 followed by k yields just k.
const key_event not_in_cp437{0, key_action::not_in_cp437};

// stty intr ^X, susp ^Z
const signal_characters ctrl_x_and_z{0x18, 0x1A};

std::vector<key_event> decode(const std::vector<std::string>& chunks,
                              signal_characters signals = {}) {
    key_decoder decoder(signals);
    std::vector<key_event> keys;
    for (const std::string& chunk : chunks) {
        if (chunk.starts_with("<pause ")) {
            // The number starts after the seven characters of the marker, and stoi stops at the
            // closing bracket. A shorter pause does nothing, so the 60 ms and 100 ms cases hold
            // only while escape_timeout_ms is above 60 and at most 100.
            if (std::stoi(chunk.substr(7)) >= key_decoder::escape_timeout_ms) decoder.timeout(keys);
        } else {
            decoder.feed(chunk, keys);
        }
    }
    // No timeout is added at the end, so an unfinished sequence leaves no event: a lone escape
    // gives an empty list unless silence follows.
    return keys;
}

// clang-format off
const decoder_case decoder_cases[] = {
    {"printable",              {"aZ5 ~"},                 {key('a'), key('Z'), key('5'), key(' '), key('~')}},
    {"enter_is_cr",            {"\r"},                    {key(13)}},
    {"line_feed_is_enter",     {"\n"},                    {key(13)}},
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
    {"split_by_60_ms",         {"\x1b", pause(60), "[A"}, {ext(0x48)}},
    {"split_by_60_ms_twice",   {"\x1b[", pause(60), "1;5", pause(60), "C"}, {ext(0x4D)}},
    {"ss3_split_by_60_ms",     {"\x1bO", pause(60), "p"},  {key('0')}},
    {"lone_escape_at_100_ms",  {"\x1b", pause(100), "[A"}, {key(27), key('['), key('A')}},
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
    {"sgr_mouse_consumed",     {"\x1b[<0;12;5M\x1b[<0;12;5m" "b"}, {key('b')}},
    {"sgr_mouse_far_consumed", {"\x1b[<35;1000;1000M" "b"}, {key('b')}},
    {"sgr_mouse_split",        {"\x1b[<0;1", pause(60), "2;5M", "b"}, {key('b')}},
    {"urxvt_mouse_consumed",   {"\x1b[32;10;5M" "b"},     {key('b')}},
    {"x10_mouse_consumed",     {"\x1b[M !!" "b"},         {key('b')}},
    {"x10_mouse_raw_bytes",    {"\x1b[M\x1b[A" "b"},      {key('b')}},
    {"x10_mouse_high_bytes",   {"\x1b[M\x03\x1a\xff" "b"}, {key('b')}, ctrl_x_and_z},
    {"x10_mouse_split",        {"\x1b[M", pause(60), " ", "!!", "b"}, {key('b')}},
    {"x10_mouse_cut_short",    {"\x1b[M ", silence, "b"}, {key('b')}},
    {"focus_reports_consumed", {"\x1b[I\x1b[O" "b"},      {key('b')}},
    {"long_csi_consumed",      {"\x1b[" + std::string(100, '1') + "A" "c"}, {key('c')}},
    {"unknown_ss3_consumed",   {"\x1bOa" "d"},            {key('d')}},
    {"osc_bel_consumed",       {"\x1b]11;rgb:0000/0000/0000\x07" "e"}, {key('e')}},
    {"osc_st_consumed",        {"\x1b]0;title\x1b\\" "f"}, {key('f')}},
    {"osc_split",              {"\x1b]0;ti", "tle\x07", "g"}, {key('g')}},
    {"dcs_consumed",           {"\x1bPq#0;2;0;0;0\x1b\\" "h"}, {key('h')}},
    {"unfinished_csi_dropped", {"\x1b[1;", silence, "i"}, {key('i')}},
    {"csi_cut_by_escape",      {"\x1b[1;\x1b[A"},         {ext(0x48)}},
    {"csi_cut_by_ctrl_c",      {"\x1b[1\x03"},            {ctrl_break}},
    {"utf8_to_cp437",          {"\xc3\xa9\xe2\x96\x91\xe2\x98\xba"}, {key(0x82), key(0xB0), key(0x01)}},
    {"utf8_split",             {"\xe2\x96", "\x88"},      {key(0xDB)}},
    {"utf8_without_cp437",     {"\xe2\x82\xac" "j"},      {not_in_cp437, key('j')}},
    {"l_stroke_not_in_cp437",  {"\xc5\x82"},              {not_in_cp437}},
    {"emoji_not_in_cp437",     {"\xf0\x9f\x98\x80"},      {not_in_cp437}},
    {"utf8_surrogate_dropped", {"\xed\xa0\x80" "j"},      {key('j')}},
    {"utf8_broken",            {"\xe2\x96" "k"},          {key('k')}},
    {"utf8_stray_continuation",{"\x80\xbf" "l"},          {key('l')}},
    {"utf8_overlong",          {"\xc0\xaf\xe0\x80\xaf" "m"}, {key('m')}},
    {"utf8_unfinished_dropped",{"\xe2", silence, "n"},    {key('n')}},
    {"keypad_enter_ss3",       {"\x1bOM"},                {key(13)}},
    {"keypad_digits_ss3",      {"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy"},
                                                          {key('0'), key('1'), key('2'), key('3'), key('4'),
                                                           key('5'), key('6'), key('7'), key('8'), key('9')}},
    {"keypad_operators_ss3",   {"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX\x1bOI"},
                                                          {key('*'), key('+'), key(','), key('-'), key('.'),
                                                           key('/'), key('='), key('\t')}},
    {"intr_character_is_break",{"a\x18" "b\x03"},         {key('a'), ctrl_break, key('b'), ctrl_break}, ctrl_x_and_z},
    {"susp_character_suspends",{"\x1a" "c"},               {suspend, key('c')}, ctrl_x_and_z},
    {"no_susp_ctrl_z_is_a_key",{"\x1a\x18"},              {key(26), key(24)}},
    {"signal_inside_sequence", {"\x1b[1\x18;5A" "\x1bO\x1a" "B"}, {ctrl_break, ext(0x48), suspend, ext(0x50)}, ctrl_x_and_z},
};
// clang-format on

class decoder_table : public ::testing::TestWithParam<decoder_case> {};

// Two rules of the table are easy to break. After ESC [ M the next three bytes belong to the mouse
// report, even an escape or a suspend character. In other CSI sequences and in SS3 ones a signal
// character acts at once and the sequence goes on: ESC [ 1, then ^X, then ;5A gives a break
// followed by cursor up.
TEST_P(decoder_table, decodes_to_pc_keys) {
    EXPECT_EQ(decode(GetParam().chunks, GetParam().signals), GetParam().expected);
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
    // E2 opens a three-byte character, so this is unfinished as well; the timeout then drops it
    // without an event.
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
        // Unsigned arithmetic wraps, so the sequence is the same on each platform. The byte is
        // taken from bit 16 upwards because the low bits of such a generator repeat after a few
        // steps.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    key_decoder decoder;
    std::vector<key_event> keys;
    for (int round = 0; round < 2000; ++round) {
        int length = next() % 24;
        for (int i = 0; i < length; ++i) {
            std::uint8_t b = next();
            // Plain random bytes seldom form sequences, so escapes and brackets are made common.
            // 0x1B is 27, not a multiple of 7, so the second test leaves a new escape alone: 35
            // becomes an escape and stays one, while 14 becomes a bracket.
            if (b % 5 == 0) b = 0x1B;
            if (b % 7 == 0) b = '[';
            decoder.feed(b, keys);
        }
        decoder.timeout(keys);
        ASSERT_FALSE(decoder.pending());
        decoder.feed("q", keys);
        // back() on an empty vector is undefined, so that is ruled out first. Only the last event
        // is compared, as the random bytes may have given any number of others and keys grows over
        // all rounds.
        ASSERT_FALSE(keys.empty());
        ASSERT_EQ(keys.back(), key('q'));
    }
}

// The lone-Escape wait runs from the last byte, however often the reader
// wakes for something else meanwhile (here a frame every 16 ms, each wake-up
// asking expire): a sequence split by less than it is one key, one split by
// more is Esc and the rest.
TEST(timed_key_decoder, a_split_sequence_is_one_key_below_the_escape_wait) {
    using clock = timed_key_decoder::clock;
    using std::chrono::milliseconds;
    struct split_case {
        int gap_ms;
        std::vector<key_event> expected;
    };
    const split_case cases[] = {
        {1,   {ext(0x4D)}                    },
        {20,  {ext(0x4D)}                    },
        {90,  {ext(0x4D)}                    },
        {99,  {ext(0x4D)}                    },
        {100, {key(0x1B), key('['), key('C')}},
        {150, {key(0x1B), key('['), key('C')}},
    };
    for (const split_case& c : cases) {
        timed_key_decoder decoder;
        std::vector<key_event> keys;
        const clock::time_point start{};
        decoder.feed("\x1b", start, keys);
        EXPECT_EQ(decoder.wait_ms(start), key_decoder::escape_timeout_ms);
        for (int frame = 16; frame < c.gap_ms; frame += 16) {
            if (frame < key_decoder::escape_timeout_ms) {
                EXPECT_EQ(decoder.wait_ms(start + milliseconds(frame)),
                          key_decoder::escape_timeout_ms - frame);
            }
            decoder.expire(start + milliseconds(frame), keys);
        }
        decoder.expire(start + milliseconds(c.gap_ms), keys);
        decoder.feed("[C", start + milliseconds(c.gap_ms), keys);
        EXPECT_EQ(keys, c.expected) << c.gap_ms << " ms";
        EXPECT_EQ(decoder.wait_ms(start + milliseconds(c.gap_ms)), -1) << "nothing pending";
    }
}

}  // namespace
}  // namespace ravelbox
