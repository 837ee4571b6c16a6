// Sort runs on the headless machine, recorded: the screen as it stood every
// so many exchanges of a bubble sort (the frames a display would have shown),
// and how many step calls a routine makes on the first random page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sorts/sort_contract.h"

namespace ravelbox::bench {

// The whole screen buffer, 4000 bytes.
using screen_bytes = std::array<std::uint8_t, 2 * screen_cells>;

// Frame 0 is the screen before the first exchange; then one frame after every
// `exchanges_per_frame` exchanges, at most `max_frames` in all.
std::vector<screen_bytes> record_bubble_sort(long exchanges_per_frame, std::size_t max_frames);

// The step calls `routine` makes sorting the first random page.
long step_calls_on_first_page(sort_routine routine);

}  // namespace ravelbox::bench
