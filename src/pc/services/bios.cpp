/*
 * Answers questions about the display from the adapter the current machine reports, either in a
 * register block or as bytes and words of the BIOS data area. The machine sees a video call while
 * the registers still hold the caller's values; only then does AH select the function. Nothing is
 * cached, so each call asks the machine again.
 */
#include "pc/services/bios.h"

#include "pc/devices/display_doorbell.h"
#include "pc/devices/machine.h"
#include "pc/devices/video.h"

namespace ravelbox {

namespace {

void read_display_combination(registers& regs, display_adapter adapter) {
    if (adapter != display_adapter::vga) return;  // older BIOSes leave AL alone
    regs.set_al(0x1A);
    regs.bx = 0x0008;  // VGA with colour display, no second display
}

void ega_information(registers& regs, display_adapter adapter) {
    if (adapter != display_adapter::vga && adapter != display_adapter::ega &&
        adapter != display_adapter::ega_beside_mono)
        return;                                                        // no EGA: BL stays 10h
    regs.set_bh(adapter == display_adapter::ega_beside_mono ? 1 : 0);  // 1: mono mode
    regs.set_bl(0x03);                                                 // 256 KiB
    regs.cx = 0x0009;                                                  // switch settings
}

}  // namespace

void video_interrupt(registers& regs) {
    pc().video_call(regs);
    display_adapter adapter = pc().adapter();
    switch (regs.ah()) {
        case 0x01:
            // Only the cursor's shape changes; a start line with bit 5 set, such as 0x20, makes
            // visible() false.
            bios_cursor.start_line.store(regs.ch(), std::memory_order_relaxed);
            bios_cursor.end_line.store(regs.cl(), std::memory_order_relaxed);
            doorbell.ring();
            break;
        case 0x1A:
            if (regs.al() == 0x00) read_display_combination(regs, adapter);
            break;
        case 0x12:
            if (regs.bl() == 0x10) ega_information(regs, adapter);
            break;
        default:
            // A function not handled here leaves the registers as the caller set them.
            break;
    }
}

std::uint8_t bios_data_byte(std::uint16_t offset) {
    display_adapter adapter = pc().adapter();
    switch (offset) {
        case bda_ega_info:
            // Bit 3 set means the EGA is not the active display.
            return adapter == display_adapter::ega_beside_mono ? 0x68 : 0x60;
        case bda_crtc_base:
            return static_cast<std::uint8_t>(bios_data_word(offset));
        case bda_crtc_base + 1:
            // The high half of the same word: 0x03 at offset 0x64 for either base.
            return static_cast<std::uint8_t>(bios_data_word(bda_crtc_base) >> 8);
        default:
            return 0;
    }
}

std::uint16_t bios_data_word(std::uint16_t offset) {
    // The base word has to be a constant, because its two bytes are cut from it: building it from
    // them would recurse without end. Other words are joined low byte first, so 0x62 on a colour
    // adapter gives 0x00 | 0xD4 << 8 = 0xD400.
    if (offset != bda_crtc_base)
        return static_cast<std::uint16_t>(
            bios_data_byte(offset) | bios_data_byte(static_cast<std::uint16_t>(offset + 1)) << 8);
    switch (pc().adapter()) {
        case display_adapter::monochrome:
        case display_adapter::ega_beside_mono:
            return 0x03B4;
        default:
            return 0x03D4;
    }
}

}  // namespace ravelbox
