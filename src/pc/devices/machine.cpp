/*
 * Keeps the pointer to the current machine and supplies the default heap.
 */
#include "pc/devices/machine.h"

#include <cstdlib>

namespace ravelbox {

namespace {
machine* current_machine = nullptr;
}

machine& pc() {
    if (current_machine == nullptr) std::abort();
    return *current_machine;
}

void* machine::allocate(std::size_t bytes) {
    return std::malloc(bytes);
}

void machine::release(void* block) {
    std::free(block);
}

void install_machine(machine* m) {
    // Borrowed, not owned: nothing here deletes the machine, so it must outlive its use through
    // pc().
    current_machine = m;
}

void end_program(int exit_code) {
    pc().terminate(exit_code);
    std::abort();  // a machine's terminate does not come back
}

}  // namespace ravelbox
