// PC key words (scan code << 8 | ASCII) and the scan codes of the keys a
// terminal can send, apart from the keyboard's buffer (pc/devices/keyboard.h),
// so that a table of keys needs none of the devices. An extended key has ASCII 0.
#pragma once

#include <cstdint>

namespace ravelbox {

using key_word = std::uint16_t;

constexpr key_word make_key(std::uint8_t scan, std::uint8_t ascii) {
    return static_cast<key_word>(scan << 8 | ascii);
}
constexpr key_word extended_key(std::uint8_t scan) {
    return make_key(scan, 0);
}

// PC scan codes of the keys a terminal can send.
namespace scan {
constexpr std::uint8_t f1 = 0x3B;  // F1 to F10 follow one by one
constexpr std::uint8_t f11 = 0x85;
constexpr std::uint8_t f12 = 0x86;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t page_up = 0x49;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t page_down = 0x51;
constexpr std::uint8_t insert = 0x52;
constexpr std::uint8_t del = 0x53;
}  // namespace scan

}  // namespace ravelbox
