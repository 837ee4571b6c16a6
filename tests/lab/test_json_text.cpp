// The lab's JSON strings: what is escaped, and the rule that keeps the result
// valid JSON whatever the bytes: each byte that is not part of a well-formed
// UTF-8 sequence becomes U+FFFD, one for one, and the rest is kept.
#include <gtest/gtest.h>

#include <string>

#include "lab/formats/json_text.h"

namespace ravelbox::lab {
namespace {

struct json_case {
    std::string text;
    std::string json;
};

TEST(json_string, escapes_what_json_asks_and_replaces_each_broken_byte) {
    // clang-format off
    const json_case cases[] = {
        {"",                                 "\"\""},
        {"plain text 123",                   "\"plain text 123\""},
        {"say \"hi\"",                       "\"say \\\"hi\\\"\""},
        {"a\\b",                             "\"a\\\\b\""},
        {"/",                                "\"/\""},                      // no need to escape
        {std::string("\0", 1),               "\"\\u0000\""},
        {"\n\r\t\b\f",                       "\"\\u000a\\u000d\\u0009\\u0008\\u000c\""},
        {"\x1b[0m",                          "\"\\u001b[0m\""},
        {"\x1f\x7f",                         "\"\\u001f\\u007f\""},
        {"caf\xC3\xA9",                      "\"caf\xC3\xA9\""},            // two bytes, kept
        {"\xE2\x96\x88",                     "\"\xE2\x96\x88\""},           // three bytes
        {"\xF0\x9F\x98\x80",                 "\"\xF0\x9F\x98\x80\""},       // four bytes
        {"\xC2\x80\xDF\xBF",                 "\"\xC2\x80\xDF\xBF\""},       // the ends of each length
        {"\xE0\xA0\x80\xEF\xBF\xBF",         "\"\xE0\xA0\x80\xEF\xBF\xBF\""},
        {"\xED\x9F\xBF\xEE\x80\x80",         "\"\xED\x9F\xBF\xEE\x80\x80\""},  // around the surrogates
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
        {"\xEF\xBF\xBD",                     "\"\xEF\xBF\xBD\""},           // U+FFFD itself
        {"caf\xE9",                          "\"caf\\ufffd\""},             // Latin-1
        {"\xE2\x96",                         "\"\\ufffd\\ufffd\""},         // cut short: one each
        {"\xE2\x96x",                        "\"\\ufffd\\ufffdx\""},
        {"\x80\xBF",                         "\"\\ufffd\\ufffd\""},         // continuations alone
        {"\xC0\xAF",                         "\"\\ufffd\\ufffd\""},         // overlong '/'
        {"\xE0\x80\xAF",                     "\"\\ufffd\\ufffd\\ufffd\""},  // overlong, three bytes
        {"\xED\xA0\x80",                     "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xED\xBF\xBF",                     "\"\\ufffd\\ufffd\\ufffd\""},  // the last surrogate
        {"\xF4\x90\x80\x80",                 "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
        {"\xF5\xFF",                         "\"\\ufffd\\ufffd\""},
        {"\xC3\"",                           "\"\\ufffd\\\"\""},            // a quote ends no sequence
    };
    // clang-format on
    for (const json_case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
        std::string line = "[1, ";
        append_json_string(line, c.text);
        EXPECT_EQ(line, "[1, " + c.json);
    }
}

// An argument echoed in a message: its control characters shown, so that the
// message stays one line and sends the terminal nothing to obey.
TEST(visible_text, shows_control_characters_as_escapes) {
    EXPECT_EQ(visible_text("bubble sort"), "bubble sort");
    EXPECT_EQ(visible_text("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(visible_text("two\nlines"), "two\\nlines");
    EXPECT_EQ(visible_text("\x1b]0;title\x07"), "\\x1b]0;title\\x07");
    EXPECT_EQ(visible_text("a\tb\x7f\\"), "a\\tb\\x7f\\\\");
}

TEST(csv_field, is_quoted_only_when_it_must_be) {
    EXPECT_EQ(csv_field("bubble sort"), "bubble sort");
    EXPECT_EQ(csv_field("Shell's sort #1"), "Shell's sort #1");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv_field("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(csv_field("cr\r"), "\"cr\r\"");
}

}  // namespace
}  // namespace ravelbox::lab
