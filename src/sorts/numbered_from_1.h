// The page numbered from 1, as routines written for cells 1 to n number it:
// cell k of the routine is page cell k - 1. Heapsort's heap positions and
// Singleton's bounds both count this way.
#pragma once

#include <cstdint>
#include <source_location>

#include "sorts/sort_contract.h"

namespace ravelbox {

// A view that is told the line of each call (the lab's observed page): the
// calls made here are told as made on the routine's own line.
template <class View>
concept told_lines = requires(View page, std::source_location where) {
    page.chr(0, where);
};

template <page_view View>
struct numbered_from_1 {
    View page;
    using here = std::source_location;

    auto key(std::int16_t k, here at = here::current()) const {
        if constexpr (told_lines<View>)
            return page.char_key(k - 1, at);
        else
            return page.char_key(k - 1);
    }
    std::uint8_t chr(std::int16_t k, here at = here::current()) const {
        if constexpr (told_lines<View>)
            return page.chr(k - 1, at);
        else
            return page.chr(k - 1);
    }
    void set_chr(std::int16_t k, std::uint8_t c, here at = here::current()) const {
        if constexpr (told_lines<View>)
            page.set_chr(k - 1, c, at);
        else
            page.set_chr(k - 1, c);
    }
    void exchange(std::int16_t a, std::int16_t b, here at = here::current()) const {
        const std::uint8_t kept = chr(a, at);
        set_chr(a, chr(b, at), at);
        set_chr(b, kept, at);
    }
};

}  // namespace ravelbox
