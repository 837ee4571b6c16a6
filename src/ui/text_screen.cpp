#include "ui/text_screen.h"

#include "pc/services/bios.h"
#include "pc/services/screen_lib.h"

namespace ravelbox {

void put_text(const char* text, std::int16_t row, std::int16_t column, std::uint8_t attribute) {
    set_background_color(attribute >> 4);  // the library keeps the low three bits: no blink
    set_text_color(attribute & 0x0F);
    set_text_position(row + 1, column + 1);
    write_text(text);
}

void clear_row(std::int16_t row, std::int16_t background) {
    set_background_color(static_cast<std::int32_t>(background));
    set_text_position((row & 0xFF) + 1, 1);
    for (int i = 0; i < 79; ++i) write_text(" ");  // column 79 is never written
}

void set_cursor_visible(cursor_mode mode) {
    registers regs;
    if (mode == cursor_mode::hidden) {
        regs.set_ah(0x01);
        regs.set_ch(0x20);  // bit 5: cursor off
    } else if (mode == cursor_mode::shown) {
        regs.set_ah(0x01);
        regs.set_ch(0x06);  // underline, scan lines 6 to 7
        regs.set_cl(0x07);
    } else {
        return;
    }
    video_interrupt(regs);
}

display_kind detect_display() {
    registers regs;
    regs.ax = 0x1A00;  // read display combination: only a VGA answers
    video_interrupt(regs);
    if (regs.al() == 0x1A) return display_kind::vga;

    regs.set_ah(0x12);  // EGA information; the other registers as the first call left them
    regs.set_bl(0x10);
    video_interrupt(regs);
    if (regs.bl() != 0x10 && (bios_data_byte(bda_ega_info) & 0x08) == 0) return display_kind::ega;

    if ((bios_data_word(bda_crtc_base) & 0x03D0) == 0x03D0) return display_kind::cga;
    return display_kind::monochrome;
}

}  // namespace ravelbox
