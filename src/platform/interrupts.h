// The interrupt vector table: 256 entries, each an atomic handler pointer, so
// that exchanging an entry is whole by construction. A device raises an
// interrupt by calling the entry's current handler from its own thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace ravelbox {

using interrupt_handler = void (*)();

extern std::atomic<interrupt_handler> vector_table[256];

// Calls the handler of interrupt `number`, if one is installed.
void raise_interrupt(std::uint8_t number);

constexpr std::uint8_t int_ctrl_break = 0x1B;
constexpr std::uint8_t int_user_tick = 0x1C;

}  // namespace ravelbox
