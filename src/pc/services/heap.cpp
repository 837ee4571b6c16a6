/*
 * Passes allocation and release straight on to the machine that pc() returns.
 */
#include "pc/services/heap.h"

#include "pc/devices/machine.h"

namespace ravelbox {

void* heap_alloc(std::size_t size) {
    return pc().allocate(size);
}

void heap_free(void* block) {
    pc().release(block);
}

}  // namespace ravelbox
