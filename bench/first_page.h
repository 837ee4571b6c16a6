// The pages the benchmarks start from: random pages of a program start
// (generator at its start state, no filter, the default page attribute),
// kept as plain bytes so that they can be put back before each run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox::bench {

constexpr std::size_t page_byte_count = 2 * static_cast<std::size_t>(page_cells);
using page_bytes = std::array<std::uint8_t, page_byte_count>;

const page_bytes& first_random_page();

// The first sixteen random pages of a program start, the first of them
// first_random_page (), each the generator's next page after the one before.
// A sort benchmark that ran one page again and again would time the branch
// predictor learning that page's comparisons, which no run on the screen
// meets: a page is sorted once.
constexpr std::size_t random_page_count = 16;
const std::array<page_bytes, random_page_count>& first_random_pages();

// Copies the bytes into the screen buffer's page.
void load_screen_page(const page_bytes& page);

}  // namespace ravelbox::bench
