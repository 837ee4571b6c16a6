// Any TERM, COLORTERM and terminfo answer: 24-bit only and always where
// COLORTERM says so, never fewer colours for a larger terminfo answer, no
// colour at all exactly where the name or the entry says so, whatever
// COLORTERM says, and a monochrome part added to any name takes the colour
// away.
#pragma once

#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "terminal/colour_depth.h"

namespace ravelbox::fuzz {

// More colours, a higher rank.
inline int colour_rank(colour_mode mode) {
    switch (mode) {
        case colour_mode::ansi8:
            return 0;
        case colour_mode::ansi16:
            return 1;
        case colour_mode::truecolor:
            return 2;
    }
    return -1;
}

// terminfo's rule, read part by part: a "-m" or "-mono" after the first part.
inline bool has_monochrome_part(std::string_view name) {
    std::size_t start = name.find('-');
    while (start != std::string_view::npos) {
        std::size_t end = name.find('-', start + 1);
        std::string_view part =
            name.substr(start + 1, end == std::string_view::npos ? name.npos : end - start - 1);
        if (part == "m" || part == "mono") return true;
        start = end;
    }
    return false;
}

inline void colour_depth_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    const std::uint8_t present = in.byte();  // bit 0: TERM set, bit 1: COLORTERM set
    const int answer = static_cast<std::int16_t>(in.word());
    const std::string term_text = in.text();
    const std::string colorterm_text = in.text();
    const char* term = (present & 1) != 0 ? term_text.c_str() : nullptr;
    const char* colorterm = (present & 2) != 0 ? colorterm_text.c_str() : nullptr;

    const terminal_colours got = colours_of(colorterm, term, answer);
    FUZZ_CHECK(colour_rank(got.mode) >= 0);
    FUZZ_CHECK(got.mode == choose_colour_mode(colorterm, term, answer));
    FUZZ_CHECK(got.shown == shows_colour(term, answer));

    const bool says_24_bit =
        colorterm != nullptr && (colorterm_text == "truecolor" || colorterm_text == "24bit");
    FUZZ_CHECK((got.mode == colour_mode::truecolor) == says_24_bit);
    if (answer >= 16) FUZZ_CHECK(colour_rank(got.mode) >= 1);
    for (int more : {answer + 1, 16, 256, 32767})
        if (more > answer)
            FUZZ_CHECK(colour_rank(choose_colour_mode(colorterm, term, more)) >=
                       colour_rank(got.mode));

    // COLORTERM says how many colours, never whether there are any.
    FUZZ_CHECK(colours_of(nullptr, term, answer).shown == got.shown);
    FUZZ_CHECK(colours_of("truecolor", term, answer).shown == got.shown);

    const bool named_without_colour = term == nullptr || term_text.empty() || term_text == "dumb" ||
                                      has_monochrome_part(term_text);
    const bool entry_without_colour = answer != no_terminfo_entry && answer < 8;
    FUZZ_CHECK(got.shown == !(named_without_colour || entry_without_colour));

    if (term != nullptr) {
        for (const char* part : {"-m", "-mono", "-mono-256color"}) {
            const std::string mono = term_text + part;
            FUZZ_CHECK(!shows_colour(mono.c_str(), answer));
            FUZZ_CHECK(!shows_colour(mono.c_str(), 256));
        }
        if (got.shown) {
            const std::string wide = term_text + "-256color";
            FUZZ_CHECK(colour_rank(choose_colour_mode(colorterm, wide.c_str(), answer)) >= 1);
        }
    }
}

}  // namespace ravelbox::fuzz
