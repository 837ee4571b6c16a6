/*
 * Holds the vector table and calls an entry's handler on the raising thread.
 */
#include "platform/interrupts.h"

namespace ravelbox {

std::atomic<interrupt_handler> vector_table[256]{};

void raise_interrupt(std::uint8_t number) {
    // Loaded once, so the pointer tested is the pointer called even if the entry is exchanged
    // meanwhile.
    interrupt_handler handler = vector_table[number].load(std::memory_order_acquire);
    if (handler != nullptr) handler();
}

}  // namespace ravelbox
