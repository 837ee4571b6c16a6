#include <gtest/gtest.h>

#include "terminal/colour_depth.h"

namespace ravelbox {
namespace {

constexpr colour_mode c24 = colour_mode::truecolor;
constexpr colour_mode c16 = colour_mode::ansi16;
constexpr colour_mode c8 = colour_mode::ansi8;

TEST(colour_depth, follows_what_the_terminal_says) {
    struct case_ {
        const char* colorterm;
        const char* term;
        int terminfo;
        colour_mode mode;
    };
    // clang-format off
    const case_ cases[] = {
        {"truecolor", "linux",          8,                 c24},
        {"24bit",     "vt100",          -1,                c24},
        {"yes",       "linux",          8,                 c8},   // COLORTERM that says no depth
        {nullptr,     "xterm-256color", 256,               c16},
        {nullptr,     "nsterm-16color", 16,                c16},
        {nullptr,     "something",      88,                c16},
        {nullptr,     "linux",          8,                 c8},
        {nullptr,     "vt100",          -1,                c8},   // no colours in its entry
        {nullptr,     "ansi",           8,                 c8},
        {nullptr,     "xterm",          8,                 c16},  // the entry says 8, xterm shows 16
        {nullptr,     "screen",         8,                 c16},
        {nullptr,     "screen.xterm-256color", 8,          c16},
        {nullptr,     "tmux",           no_terminfo_entry, c16},  // without terminfo: the name
        {nullptr,     "rxvt-unicode-256color", no_terminfo_entry, c16},
        {nullptr,     "foot",           no_terminfo_entry, c16},
        {nullptr,     "st-256color",    no_terminfo_entry, c16},
        {nullptr,     "myterm-256color", no_terminfo_entry, c16},
        {nullptr,     "sterm",          no_terminfo_entry, c8},   // not st
        {nullptr,     "xtermish",       no_terminfo_entry, c8},   // not xterm
        {nullptr,     "vt220",          no_terminfo_entry, c8},
        {nullptr,     "linux",          no_terminfo_entry, c8},
    };
    // clang-format on
    for (const case_& c : cases)
        EXPECT_EQ(choose_colour_mode(c.colorterm, c.term, c.terminfo), c.mode)
            << (c.colorterm ? c.colorterm : "-") << " " << c.term << " " << c.terminfo;
}

// No colour at all is the display check's monochrome display, whatever
// COLORTERM says: a name that says so, or an entry that gives fewer than 8.
// An entry that cannot be read leaves it to the name.
TEST(colour_depth, a_terminal_without_colour_is_told_apart) {
    struct case_ {
        const char* term;
        int terminfo;
        bool shown;
    };
    // clang-format off
    const case_ cases[] = {
        {nullptr,            no_terminfo_entry, false},
        {"",                 no_terminfo_entry, false},
        {"dumb",             -1,                false},
        {"dumb",             no_terminfo_entry, false},
        {"xterm-mono",       -1,                false},
        {"xterm-mono",       no_terminfo_entry, false},  // by the name alone
        {"linux-m",          no_terminfo_entry, false},
        {"linux-m-utf8",     no_terminfo_entry, false},
        {"vt100",            -1,                false},  // an entry with no colours
        {"vt220",            2,                 false},
        {"something",        7,                 false},
        {"something",        8,                 true},
        {"linux",            8,                 true},
        {"xterm-256color",   256,               true},
        {"vt220",            no_terminfo_entry, true},   // unknown here: colour, as before
        {"tmux",             no_terminfo_entry, true},
        {"mono",             no_terminfo_entry, true},   // a name, not a "-mono" part
        {"xterm-monochrome", no_terminfo_entry, true},
        {"vt100-am",         no_terminfo_entry, true},   // automatic margins, not mono
        {"emu-",             no_terminfo_entry, true},
    };
    // clang-format on
    for (const case_& c : cases) {
        EXPECT_EQ(shows_colour(c.term, c.terminfo), c.shown)
            << (c.term ? c.term : "(unset)") << " " << c.terminfo;
        EXPECT_EQ(colours_of("truecolor", c.term, c.terminfo).shown, c.shown)
            << (c.term ? c.term : "(unset)") << " with COLORTERM=truecolor";
    }
}

// The terminfo reader itself, where the program has one: entries that every
// ncurses installation carries.
TEST(colour_depth, reads_the_terminfo_entry) {
    if (terminfo_colours("xterm-256color") == no_terminfo_entry)
        GTEST_SKIP() << "built without the terminfo library";
    EXPECT_EQ(terminfo_colours("xterm-256color"), 256);
    EXPECT_EQ(terminfo_colours("linux"), 8);
    EXPECT_EQ(terminfo_colours("vt100"), -1);
    EXPECT_EQ(terminfo_colours("no-such-terminal-anywhere"), no_terminfo_entry);
    EXPECT_EQ(terminfo_colours(nullptr), no_terminfo_entry);
    EXPECT_EQ(terminfo_colours("linux"), 8) << "a second lookup reads the same";
}

}  // namespace
}  // namespace ravelbox
