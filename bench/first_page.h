// The page every sort benchmark starts from: the first random page of a
// program start (generator at its start state, no filter, the default page
// attribute), kept as plain bytes so that it can be put back before each run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox::bench {

constexpr std::size_t page_byte_count = 2 * static_cast<std::size_t>(page_cells);
using page_bytes = std::array<std::uint8_t, page_byte_count>;

const page_bytes& first_random_page();

// Copies the bytes into the screen buffer's page.
void load_screen_page(const page_bytes& page);

}  // namespace ravelbox::bench
