// The BIOS keyboard: the type-ahead buffer the keyboard device fills with
// key words (pc/devices/key_word.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/devices/key_word.h"

namespace ravelbox {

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
