// The devices' state, in one place: what the PC's hardware holds between two
// moments, with one reset to the state of a PC just switched on. Each device's
// header brings this one with it, so the state keeps the device's name
// (`video_ram`, `doorbell`, ...): each name is bound at compile time to its
// member, and code that uses it compiles as it would on a variable of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/keyboard.h"
#include "pc/devices/video.h"

namespace ravelbox {

struct device_state {
    // The screen buffer. Writes are visible on the terminal at the next frame.
    // It starts a cache line, so every cell can also be read as one word.
    alignas(64) std::array<screen_byte, 2 * screen_cells> video_ram{};
    bios_cursor_state bios_cursor;
    std::atomic<interrupt_handler> vector_table[256]{};
    // Only moves on: a halt compares it with a count read before it, so the
    // reset leaves it alone.
    std::atomic<std::uint32_t> interrupts_raised{0};
    type_ahead_buffer keyboard_buffer;
    display_doorbell doorbell;
};

extern device_state devices;

// A PC just switched on: the screen blank on black, the cursor home and of
// its usual shape, no vector hooked, no key waiting, no news for the display.
void reset_devices();

inline constexpr auto& video_ram = devices.video_ram;
inline constexpr auto& bios_cursor = devices.bios_cursor;
inline constexpr auto& vector_table = devices.vector_table;
inline constexpr auto& keyboard_buffer = devices.keyboard_buffer;
inline constexpr auto& doorbell = devices.doorbell;

inline std::uint8_t peek_video(int offset) {
    return video_ram[offset].load(std::memory_order_relaxed);
}
inline void poke_video(int offset, std::uint8_t value) {
    video_ram[offset].store(value, std::memory_order_relaxed);
}

// The table's entry of interrupt `number`.
inline std::atomic<interrupt_handler>& vector_of(interrupt number) {
    return vector_table[static_cast<std::uint8_t>(number)];
}

// Holds the screen watched while it lives.
class screen_watch {
  public:
    screen_watch() { doorbell.begin_watch(); }
    ~screen_watch() { doorbell.end_watch(); }
    screen_watch(const screen_watch&) = delete;
    screen_watch& operator=(const screen_watch&) = delete;
};

}  // namespace ravelbox
