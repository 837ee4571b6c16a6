// The sort layer's state, in one place: the break flag, the tick count and
// the vector entries kept at start-up, with one reset to how a program starts.
// Each keeps its name, bound at compile time to its member, so that `step`
// reads the break flag as it would a variable of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/devices/interrupts.h"

namespace ravelbox {

// The entries that were in place before start-up, kept where every way out of
// the program can put them back.
struct kept_vector_entries {
    interrupt_handler ctrl_break = nullptr;
    interrupt_handler user_tick = nullptr;
};

struct sort_state {
    // 1 once Ctrl-Break was pressed; only the main loop clears it.
    std::atomic<std::uint8_t> break_flag{0};
    // Counts timer ticks, 18.2 a second, wrapping from 2^32 - 1 to 0.
    std::atomic<std::uint32_t> tick_counter{0};
    kept_vector_entries kept_vectors;
};

extern sort_state sorting;

// No break, no ticks, no entries kept.
void reset_sorting();

inline constexpr auto& break_flag = sorting.break_flag;
inline constexpr auto& tick_counter = sorting.tick_counter;
inline constexpr auto& kept_vectors = sorting.kept_vectors;

}  // namespace ravelbox
