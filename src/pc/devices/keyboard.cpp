/*
 * A ring of key words passes keys between threads: one mutex guards both indices, and a condition
 * variable wakes a blocked reader.
 */
#include "pc/devices/keyboard.h"

#include <chrono>

namespace ravelbox {

bool type_ahead_buffer::push(key_word key) {
    {
        std::lock_guard lock(mutex_);
        // One of the 16 slots stays unused, so that equal indices can only mean empty: with head_
        // 0 and tail_ 15, next is 0 and the key is refused.
        int next = (tail_ + 1) % (capacity + 1);
        if (next == head_) return false;
        keys_[tail_] = key;
        tail_ = next;
    }
    arrived_.notify_one();
    return true;
}

bool type_ahead_buffer::try_pop(key_word& key) {
    std::lock_guard lock(mutex_);
    if (head_ == tail_) return false;
    key = take();
    return true;
}

key_word type_ahead_buffer::pop_wait() {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first sleep and after each wake-up, so a key pushed
    // earlier is found at once.
    arrived_.wait(lock, [this] { return head_ != tail_; });
    return take();
}

bool type_ahead_buffer::pop_wait_for_ms(key_word& key, int ms) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return head_ != tail_; }))
        return false;
    key = take();
    return true;
}

key_word type_ahead_buffer::take() {
    key_word key = keys_[head_];
    head_ = (head_ + 1) % (capacity + 1);
    return key;
}

bool type_ahead_buffer::empty() const {
    std::lock_guard lock(mutex_);
    return head_ == tail_;
}

void type_ahead_buffer::clear() {
    std::lock_guard lock(mutex_);
    head_ = tail_ = 0;
}

}  // namespace ravelbox
