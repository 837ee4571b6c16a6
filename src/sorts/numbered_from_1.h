// The page numbered from 1, as routines written for cells 1 to n number it:
// cell k of the routine is page cell k - 1. Heapsort's heap positions and
// Singleton's bounds both count this way.
#pragma once

#include <cstdint>

#include "sorts/code_line.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// A view that is told the line of each call (the lab's observed page): the
// calls made here are told as made on the routine's own line.
template <class View>
concept told_lines = requires(View page, code_line at) {
    page.chr(0, at);
};

template <page_view View>
struct numbered_from_1 {
    View page;

    auto key(std::int16_t k, code_line at = code_line(__builtin_LINE())) const {
        if constexpr (told_lines<View>)
            return page.char_key(k - 1, at);
        else
            return page.char_key(k - 1);
    }
    std::uint8_t chr(std::int16_t k, code_line at = code_line(__builtin_LINE())) const {
        if constexpr (told_lines<View>)
            return page.chr(k - 1, at);
        else
            return page.chr(k - 1);
    }
    void set_chr(std::int16_t k, std::uint8_t c, code_line at = code_line(__builtin_LINE())) const {
        if constexpr (told_lines<View>)
            page.set_chr(k - 1, c, at);
        else
            page.set_chr(k - 1, c);
    }
    void exchange(std::int16_t a, std::int16_t b,
                  code_line at = code_line(__builtin_LINE())) const {
        const std::uint8_t kept = chr(a, at);
        set_chr(a, chr(b, at), at);
        set_chr(b, kept, at);
    }
};

}  // namespace ravelbox
