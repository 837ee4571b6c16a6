// The C library's pseudo-random generator: one 32-bit state, 1 at program
// start and never re-seeded, so every start gives the same random pages.
#pragma once

#include <cstdint>

namespace ravelbox {

// state = state x 214013 + 2531011 (mod 2^32); yields bits 16 to 30, 0 to 32767.
int draw_random();

// Back to the state of program start; for tests, which share one process.
void reset_random();

}  // namespace ravelbox
