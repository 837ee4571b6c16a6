// The page numbered from 1, as routines written for cells 1 to n number it:
// cell k of the routine is page cell k - 1. Heapsort's heap positions and
// Singleton's bounds both count this way.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

template <page_view View>
struct numbered_from_1 {
    View page;

    auto key(std::int16_t k) const { return page.char_key(k - 1); }
    std::uint8_t chr(std::int16_t k) const { return page.chr(k - 1); }
    void set_chr(std::int16_t k, std::uint8_t c) const { page.set_chr(k - 1, c); }
    void exchange(std::int16_t a, std::int16_t b) const {
        const std::uint8_t kept = chr(a);
        set_chr(a, chr(b));
        set_chr(b, kept);
    }
};

}  // namespace ravelbox
