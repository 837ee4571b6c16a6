// The name given for --file, held as the program's prompt holds a typed one:
// in code page 437, converted from UTF-8 once, 79 characters at most, none
// that the prompt cannot type.
#include <gtest/gtest.h>

#include <string>

#include "lab/run/lab_page.h"
#include "pc/cp437.h"

namespace ravelbox::lab {
namespace {

std::string times(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

struct name_case {
    std::string given;  // UTF-8, as on the command line
    bool taken;
    std::string held;  // in code page 437
};

TEST(lab_file_name, is_taken_as_the_prompt_takes_a_typed_name) {
    const name_case cases[] = {
        {"notes.txt",         true, "notes.txt"      },
        {"caf\xC3\xA9.txt",   true, "caf\x82.txt"    },
        {"/tmp/a b/\xC3\x9F", true, "/tmp/a b/\xE1"  },
        {times("\xC3\xA9",    79),  true,              times("\x82", 79)}, // 158 bytes, 79 characters
        {times("\xC3\xA9",                80),                    false,                      ""},
        {times("x",              79),true,times("x", 79)},
        {times("x",   80),       false,                       ""},
        {"",                   false,               ""                          },
        {"caf\x82.txt",                 false,                     ""              }, // code page 437 already: not UTF-8
        {"\xE2\x82\xAC.txt",                 false,       ""}, // no byte for the euro sign
        {"a\tb",                 false, ""}, // the prompt rings at a control key
        {"\xE2\x98\xBA.txt",                 false,               ""                                         }, // the smiling face is byte 1: a control key
        {"a\x7F",                 false,                     ""                                  },
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string held;
        EXPECT_EQ(typed_file_name(c.given, held), c.taken);
        if (!c.taken) continue;
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(cp437_to_utf8(held), c.given);  // the name opened is the name given
        page_choice choice;
        choice.file = held;
        EXPECT_EQ(source_text(choice), "file " + c.given);
    }
}

}  // namespace
}  // namespace ravelbox::lab
