// Ctrl-Break and timer-tick services. The two handlers are what the vector
// table's entries of interrupts 1Bh and 1Ch point at while the program runs;
// the break flag they set and `step` are in sorts/sort_contract.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/devices/interrupts.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// Counts timer ticks, 18.2 a second, wrapping from 2^32 - 1 to 0.
extern std::atomic<std::uint32_t> tick_counter;

// The entries that were in place before start-up, kept where every way out of
// the program can put them back.
struct kept_vector_entries {
    interrupt_handler ctrl_break = nullptr;
    interrupt_handler user_tick = nullptr;
};
extern kept_vector_entries kept_vectors;

// Installs both handlers, keeping the entries they replace (1Bh, then 1Ch).
void hook_vectors();
// Puts the kept entries back: 1Bh first, then 1Ch.
void unhook_vectors();

void break_handler();
void tick_handler();

}  // namespace ravelbox
