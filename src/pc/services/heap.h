// The heap as the program sees it: an allocation that gives nothing on
// failure, and its release. The memory is the machine's (pc/machine.h).
#pragma once

#include <cstddef>

namespace ravelbox {

void* heap_alloc(std::size_t size);  // nullptr on failure
void heap_free(void* block);

}  // namespace ravelbox
