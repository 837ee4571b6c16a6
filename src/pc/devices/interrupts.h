// The interrupt vector table: 256 entries, each an atomic handler pointer, so
// that exchanging an entry is whole by construction. A device raises an
// interrupt by calling the entry's current handler from its own thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace ravelbox {

using interrupt_handler = void (*)();

// The interrupts the program hooks, by number.
enum class interrupt : std::uint8_t {
    ctrl_break = 0x1B,  // raised by the keyboard on Ctrl-Break
    user_tick = 0x1C,   // raised by the timer 18.2 times a second
};

// Byte offset of an interrupt's entry in the table: 4 bytes an entry, so
// 0x6C for Ctrl-Break and 0x70 for the user tick.
constexpr std::uint16_t vector_entry(interrupt number) {
    return static_cast<std::uint16_t>(4 * static_cast<unsigned>(number));
}

// Puts handler into the entry at byte offset `entry`; returns what was there.
interrupt_handler swap_vector(std::uint16_t entry, interrupt_handler handler);

// Calls the handler of interrupt `number`, if one is installed, `times`
// times over, and counts the interrupts.
void raise_interrupt(interrupt number, std::uint32_t times = 1);

// The PC's STI; HLT, so that a wait for a tick need not spin: read the count,
// look at what the handlers change, then halt with the count read. An
// interrupt raised in between ends the halt at once.
std::uint32_t interrupt_count();
void halt_since(std::uint32_t count);

}  // namespace ravelbox

// The devices' state (video_ram, bios_cursor, ...), after the types it holds.
#include "pc/devices/devices.h"
