// The keyboard: a thread that reads the terminal's bytes and decodes them
// into PC keys. A terminal delivers keys far faster than a PC keyboard (a
// paste), so the device keeps them in a queue of its own and moves them up
// into the 15-key type-ahead buffer as the program takes keys: nothing is
// lost to speed, and only a key that finds the queue full is dropped, with
// the bell. Ctrl-C and the terminal's interrupt character raise interrupt
// 1Bh at once, however many keys wait; its suspend character stops the job.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/keyboard.h"
#include "terminal/key_decoder.h"

namespace ravelbox {

// The interrupt and suspend characters of a saved terminal mode: none where
// the mode had its signal keys off or the character disabled.
signal_characters signal_characters_of(const termios& mode);

// At most one bell a frame, however many keys call for one: a flood rings
// once a frame, not once a key.
class bell_limiter {
  public:
    using clock = std::chrono::steady_clock;
    static constexpr clock::duration interval = frame_period;

    bool allow(clock::time_point now);

  private:
    bool rung_ = false;
    clock::time_point last_{};
};

class keyboard_device {
  public:
    static constexpr int queue_capacity = 4096;

    struct events {
        std::function<void()> bell;         // a key dropped, or one the PC cannot hold
        std::function<void()> input_ended;  // once, when the input ends (end of file or EIO)
        std::function<void()> suspend;      // the suspend character was typed
        // True while the screen cannot be seen (the size notice covers it): a
        // key is then not handed to the program but dropped with the bell, so
        // that nothing acts on a menu the user cannot see. Ctrl-Break and
        // the suspend character still act.
        std::function<bool()> covered;
    };

    keyboard_device() = default;
    ~keyboard_device() { stop(); }
    keyboard_device(const keyboard_device&) = delete;
    keyboard_device& operator=(const keyboard_device&) = delete;

    // The events are called from the keyboard thread; after input_ended the
    // thread stops reading. 0, or the error (an errno value) that kept the
    // device from starting: no descriptor for its wake-up pipe, no thread.
    int start(int fd, signal_characters signals, events on);
    void stop();

    // The program took a key: the oldest queued keys move up into the
    // type-ahead buffer's free places.
    void refill();
    // Forgets every key typed so far, queued or in the type-ahead buffer.
    void discard();

  private:
    void run();
    void act_on(const key_event& key);
    void queue_key(key_word key);
    void move_up();  // queue_mutex_ held
    void ring_bell();
    void close_wake_pipe();

    std::thread thread_;
    int fd_ = -1;
    int wake_read_ = -1;
    int wake_write_ = -1;
    signal_characters signals_;
    events on_;
    bell_limiter bells_;  // the thread's own

    std::mutex queue_mutex_;
    std::array<key_word, queue_capacity> queue_{};
    int queue_head_ = 0;
    int queue_size_ = 0;
};

}  // namespace ravelbox
