/*
 * Settles whether the terminal shows colour and in which mode, from TERM, COLORTERM and the
 * terminfo entry. The environment and terminfo are read in look_up_terminal_colours() and
 * terminfo_colours(); the other functions work from their arguments alone, so colours_of() can be
 * given any combination.
 */
#include "terminal/colour_depth.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#ifdef RAVELBOX_HAVE_TERMINFO
#include <term.h>  // last: it defines macros named after the capabilities
#endif

namespace ravelbox {

namespace {

// Families whose every member takes SGR 90-97: the name alone, or with a
// variant after '-' or '.' (xterm-256color, screen.xterm-256color, st-meta).
constexpr std::string_view bright_code_families[] = {
    "xterm",  "screen",    "tmux",   "rxvt",    "urxvt",       "konsole", "gnome",
    "vte",    "alacritty", "kitty",  "foot",    "wezterm",     "st",      "putty",
    "mintty", "iterm",     "iterm2", "contour", "ms-terminal", "mlterm",
};

// A name shorter than the family fails the first test, so name[family.size()] is read only inside
// the name. "st-meta" belongs to "st"; "sterm" does not.
bool names_family(std::string_view name, std::string_view family) {
    if (name.substr(0, family.size()) != family) return false;
    return name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.';
}

// terminfo's naming: a "-m" or "-mono" part suppresses colour (xterm-mono,
// ansi-m, linux-m-utf8).
bool names_a_monochrome_entry(std::string_view name) {
    for (std::size_t dash = name.find('-'); dash != std::string_view::npos;
         dash = name.find('-', dash + 1)) {
        // For linux-m-utf8 the first part is "m-utf8", cut at the next dash to "m". The text
        // before the first dash is not tested.
        std::string_view part = name.substr(dash + 1);
        part = part.substr(0, part.find('-'));
        if (part == "m" || part == "mono") return true;
    }
    return false;
}

}  // namespace

int terminfo_colours(const char* term) {
#ifdef RAVELBOX_HAVE_TERMINFO
    // Given somewhere to put the error, setupterm returns on a missing entry; with a null pointer
    // it would print a message and end the program.
    int error = 0;
    TERMINAL* before = cur_term;
    if (term == nullptr || setupterm(const_cast<char*>(term), -1, &error) != 0)
        return no_terminfo_entry;
    int colours = tigetnum(const_cast<char*>("colors"));
    // setupterm made its own entry current, so that one is freed and the caller's put back.
    del_curterm(cur_term);
    set_curterm(before);
    // tigetnum's negative results all become -1, which stays distinct from no_terminfo_entry (-3).
    return colours < 0 ? -1 : colours;
#else
    (void)term;
    return no_terminfo_entry;
#endif
}

bool names_a_16_colour_terminal(const char* term) {
    if (term == nullptr) return false;
    std::string_view name = term;
    for (std::string_view family : bright_code_families)
        if (names_family(name, family)) return true;
    return name.find("-16color") != std::string_view::npos ||
           name.find("-256color") != std::string_view::npos ||
           name.find("-direct") != std::string_view::npos;
}

bool shows_colour(const char* term, int colours) {
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    if (names_a_monochrome_entry(term)) return false;
    // An entry without colours gives -1 and so counts as monochrome, while -3 passes.
    return colours == no_terminfo_entry || colours >= 8;
}

colour_mode choose_colour_mode(const char* colorterm, const char* term, int colours) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return colour_mode::truecolor;
    // The name can raise a low count: xterm with 8 colours still gets ansi16.
    if (colours >= 16 || names_a_16_colour_terminal(term)) return colour_mode::ansi16;
    return colour_mode::ansi8;
}

terminal_colours colours_of(const char* colorterm, const char* term, int colours) {
    return {shows_colour(term, colours), choose_colour_mode(colorterm, term, colours)};
}

terminal_colours look_up_terminal_colours() {
    const char* term = std::getenv("TERM");
    return colours_of(std::getenv("COLORTERM"), term, terminfo_colours(term));
}

}  // namespace ravelbox
