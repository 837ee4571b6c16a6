/*
 * Holds the handler table, null in every entry at first, and calls an entry's handler on the
 * thread that raises the interrupt.
 */
#include "pc/interrupts.h"

namespace ravelbox {

std::atomic<interrupt_handler> vector_table[256]{};

interrupt_handler swap_vector(std::uint16_t entry, interrupt_handler handler) {
    return vector_table[(entry / 4) & 0xFF].exchange(handler, std::memory_order_acq_rel);
}

void raise_interrupt(interrupt number) {
    interrupt_handler handler = vector_of(number).load(std::memory_order_acquire);
    if (handler != nullptr) handler();
}

}  // namespace ravelbox
