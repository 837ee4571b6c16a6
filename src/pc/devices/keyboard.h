// The BIOS keyboard: PC key words (scan code << 8 | ASCII) and the type-ahead
// buffer the keyboard device fills. An extended key has ASCII 0.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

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

// Holds 15 keys, as the BIOS buffer does; a key that finds it full is dropped
// and the caller rings the bell.
class type_ahead_buffer {
  public:
    static constexpr int capacity = 15;

    bool push(key_word key);      // false when full
    bool try_pop(key_word& key);  // false when empty
    key_word pop_wait();          // blocks until a key arrives
    bool pop_wait_for_ms(key_word& key, int ms);
    bool empty() const;
    void clear();

  private:
    key_word take();  // the oldest key; the caller holds the lock and knows there is one

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    key_word keys_[capacity + 1]{};
    int head_ = 0;
    int tail_ = 0;
};

}  // namespace ravelbox

// The devices' state (video_ram, bios_cursor, ...), after the types it holds.
#include "pc/devices/devices.h"
