/*
 * Installs and calls interrupt handlers, and counts the interrupts raised so that a thread can
 * sleep until the count moves.
 */
#include "pc/devices/interrupts.h"

namespace ravelbox {

namespace {
inline constexpr auto& interrupts_raised = devices.interrupts_raised;
}

interrupt_handler swap_vector(std::uint16_t entry, interrupt_handler handler) {
    // Entry 0x70 gives index 0x70 / 4 = 0x1C; the mask keeps every 16-bit offset within the 256
    // entries.
    return vector_table[(entry / 4) & 0xFF].exchange(handler, std::memory_order_acq_rel);
}

void raise_interrupt(interrupt number, std::uint32_t times) {
    for (std::uint32_t i = 0; i < times; ++i) {
        // Loaded afresh each round, so a handler swapped in midway gets the remaining calls.
        interrupt_handler handler = vector_of(number).load(std::memory_order_acquire);
        if (handler != nullptr) handler();
    }
    // After the handlers: whoever halts sees their work done when it wakes.
    interrupts_raised.fetch_add(times, std::memory_order_release);
    interrupts_raised.notify_all();
}

std::uint32_t interrupt_count() {
    return interrupts_raised.load(std::memory_order_acquire);
}

void halt_since(std::uint32_t count) {
    interrupts_raised.wait(count, std::memory_order_acquire);
}

}  // namespace ravelbox
