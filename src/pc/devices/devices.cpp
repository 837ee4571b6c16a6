/*
 * Resets the devices in turn, the doorbell last, because its reset wakes waiters, which then find
 * the rest already reset.
 */
#include "pc/devices/devices.h"

namespace ravelbox {

device_state devices;

void reset_devices() {
    reset_video();
    bios_cursor.start_line.store(6, std::memory_order_relaxed);
    bios_cursor.end_line.store(7, std::memory_order_relaxed);
    for (auto& entry : vector_table) entry.store(nullptr, std::memory_order_relaxed);
    keyboard_buffer.clear();
    doorbell.reset();
}

}  // namespace ravelbox
