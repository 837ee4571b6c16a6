// BIOS video services through a register block (INT 10h functions 01h, 1Ah and
// 12h) and the BIOS data area bytes the display check reads. The answers come
// from the machine's display adapter, and the machine sees every call.
#pragma once

#include <cstdint>

namespace ravelbox {

struct registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
    void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>(v << 8 | (ax & 0xFF)); }
    void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
    void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>(v << 8 | (bx & 0xFF)); }
    void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
    void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>(v << 8 | (cx & 0xFF)); }
    void set_cl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
};

void video_interrupt(registers& regs);  // INT 10h

// Reads of segment 0040h.
std::uint8_t bios_data_byte(std::uint16_t offset);
std::uint16_t bios_data_word(std::uint16_t offset);

constexpr std::uint16_t bda_crtc_base = 0x63;  // word: 3D4h colour, 3B4h monochrome
constexpr std::uint16_t bda_ega_info = 0x87;   // bit 3 set: the EGA is not active

}  // namespace ravelbox
