// Ctrl-Break and timer-tick services, and the checkpoint that a sort routine
// reaches them by. The two handlers are what the vector table's entries of
// interrupts 1Bh and 1Ch point at while the program runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/interrupts.h"

namespace ravelbox {

// 1 once Ctrl-Break was pressed; only the main loop clears it.
extern std::atomic<std::uint8_t> break_flag;

// Counts timer ticks, 18.2 a second, wrapping from 2^32 - 1 to 0.
extern std::atomic<std::uint32_t> tick_counter;

// Waits slow delay units (1 ms each on the host).
void delay_units(std::int16_t slow);

// A sort routine's checkpoint: waits slow delay units (none for 0 or less) and
// returns the break flag. step (0) is one load.
inline std::uint16_t step(std::int16_t slow) {
    if (slow > 0) delay_units(slow);
    return break_flag.load(std::memory_order_relaxed);
}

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
