// The lab's words for the key a routine orders the page by, one row per key:
// its name in a lesson page's data (the player matches on it), its text in
// compare's CSV and JSON, and its short form in compare's table.
#pragma once

#include <cstddef>
#include <iterator>

#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

struct key_words {
    const char* name;
    const char* text;
    const char* column;
};

// In the order of sort_key.
inline constexpr key_words key_words_table[] = {
    {"bits_6_to_0",        "bits 6 to 0",        "bits"},
    {"cell",               "cell",               "cell"},
    {"character",          "character",          "char"},
    {"unsigned_character", "unsigned character", "uchr"},
    {"none",               "none",               "-"   },
};
static_assert(std::size(key_words_table) == static_cast<std::size_t>(sort_key::none) + 1);

constexpr const key_words& words_of(sort_key key) {
    return key_words_table[static_cast<std::size_t>(key)];
}

}  // namespace ravelbox::lab
