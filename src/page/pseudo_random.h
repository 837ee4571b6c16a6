// The C library's pseudo-random generator: one 32-bit state, 1 at program
// start and never re-seeded, so every start gives the same random pages.
#pragma once

#include <cstdint>

namespace ravelbox {

// state = state x 214013 + 2531011 (mod 2^32); yields bits 16 to 30, 0 to 32767.
int draw_random();

// Back to the state of program start; for tests, which share one process.
void reset_random();

// The state itself, to take a sequence up again where it stood: the lab
// draws a far page once and lets a run draw it again from the state before.
std::uint32_t random_state();
void set_random_state(std::uint32_t state);

}  // namespace ravelbox
