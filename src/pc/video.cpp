/*
 * Holds the video memory and the cursor; a reset fills the cells with light gray blanks on black
 * and homes the cursor.
 */
#include "pc/video.h"

#include "pc/display_doorbell.h"

namespace ravelbox {

alignas(64) std::array<screen_byte, 2 * screen_cells> video_ram{};
bios_cursor_state bios_cursor;

void reset_video() {
    for (int i = 0; i < screen_cells; ++i) {
        poke_video(static_cast<int>(cell_offset(i)), ' ');
        poke_video(static_cast<int>(cell_offset(i) + 1), 0x07);
    }
    bios_cursor.row.store(0, std::memory_order_relaxed);
    bios_cursor.column.store(0, std::memory_order_relaxed);
    // One ring covers the whole refill and the cursor.
    doorbell.ring();
}

}  // namespace ravelbox
