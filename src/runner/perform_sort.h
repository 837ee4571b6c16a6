// One complete sort run, from "perform sort" back to the menus: fill the page,
// wait for a key, run the chosen routine (timed when it is not slowed), show
// the outcome on the status line and wait for a key again.
#pragma once

#include <cstdint>

#include "page/page_sources.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// As the main loop leaves things before each pass, and so before every run:
// the screen cleared, the cursor hidden, no Ctrl-Break pending. The program
// and the lab's recorder both start from here.
void reset_before_pass();

void perform_sort(page_input input_source, std::int8_t algorithm, std::int16_t slow,
                  const char* file_name, text_filter filter, page_ref page, std::uint8_t attribute);

// A run's time in tenths of a second from its ticks (18.2 a second), as the
// status line shows it: ticks x 10000 / 182 / 100 in signed 32-bit arithmetic,
// then its low 16 bits.
std::uint16_t run_tenths(std::uint32_t ticks);

}  // namespace ravelbox
