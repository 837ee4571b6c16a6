// Ctrl-Break and timer-tick services, and the checkpoint that a sort routine
// reaches them by. The two handlers are what the vector table's entries of
// interrupts 1Bh and 1Ch point at while the program runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/devices/interrupts.h"
#include "sorts/sort_state.h"

namespace ravelbox {

// The break flag, the tick counter and the kept entries are the sort layer's
// state (sorts/sort_state.h).

// Waits slow delay units (1 ms each on the host).
void delay_units(std::int16_t slow);

// A sort routine's checkpoint: waits slow delay units (none for 0 or less) and
// returns the break flag. step (0) is one load.
inline std::uint16_t step(std::int16_t slow) {
    if (slow > 0) delay_units(slow);
    return break_flag.load(std::memory_order_relaxed);
}

// Installs both handlers, keeping the entries they replace (1Bh, then 1Ch).
void hook_vectors();
// Puts the kept entries back: 1Bh first, then 1Ch.
void unhook_vectors();

void break_handler();
void tick_handler();

}  // namespace ravelbox
