/*
 * Copies the text screen out for a reader, and resets it to blanks with the cursor at the top
 * left.
 */
#include "pc/devices/video.h"

#include <cstring>

#include "pc/devices/display_doorbell.h"

namespace ravelbox {

void copy_video_ram(void* bytes) {
    using word = std::uint64_t __attribute__((may_alias));
    static_assert(sizeof(video_ram) % sizeof(word) == 0, "the buffer is whole words");
    const auto* words = reinterpret_cast<const word*>(video_ram.data());
    for (std::size_t k = 0; k < sizeof(video_ram) / sizeof(word); ++k) {
        // Each word is loaded whole, but the copy is no snapshot: a byte stored during the loop
        // shows only if its word is still to come.
        const std::uint64_t w = __atomic_load_n(words + k, __ATOMIC_RELAXED);
        std::memcpy(static_cast<char*>(bytes) + k * sizeof(word), &w, sizeof(word));
    }
}

void reset_video() {
    for (int i = 0; i < screen_cells; ++i) {
        poke_video(static_cast<int>(cell_offset(i)), ' ');
        poke_video(static_cast<int>(cell_offset(i) + 1), 0x07);
    }
    bios_cursor.row.store(0, std::memory_order_relaxed);
    bios_cursor.column.store(0, std::memory_order_relaxed);
    // Rung last, once the cells and the cursor are stored.
    doorbell.ring();
}

}  // namespace ravelbox
