// The display: a thread that draws the screen buffer and the BIOS cursor
// into the terminal at most 60 times a second, sending only what changed. It
// sleeps while nothing changes and draws at once when the doorbell
// (pc/display_doorbell.h) tells it of a change after an idle spell. It owns the terminal's output:
// frames, the cursor, the bell, entering and leaving the alternate screen.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/devices/display_doorbell.h"
#include "terminal/bell_count.h"
#include "terminal/frame_encoder.h"
#include "terminal/frame_pacer.h"
#include "terminal/size_notice.h"
#include "terminal/terminal_writer.h"

namespace ravelbox {

class display_device {
  public:
    display_device() = default;
    ~display_device() { stop(); }
    display_device(const display_device&) = delete;
    display_device& operator=(const display_device&) = delete;

    // Enters the alternate screen on `fd` and starts drawing: 0, or the error
    // (an errno value) that kept the thread from starting, nothing written.
    int start(int fd, colour_mode mode);
    // The last frame, then the terminal as it was; waits about a second at
    // most for a stalled terminal, which then gets the way back alone.
    void stop();
    // The terminal as it was, drawing paused (for a stop of the process).
    void suspend();
    // The alternate screen again and the whole screen drawn.
    void resume();
    // The size may have changed: look again and draw the whole screen.
    void redraw();
    void ring_bell();
    // The size notice stands in place of the screen (any thread may ask).
    bool covered() const { return too_small_.load(std::memory_order_relaxed); }

  private:
    struct requests {
        bool stopping = false;
        bool suspending = false;
        bool reentering = false;
        bool suspended = false;
    };
    requests take_requests();
    frame_pacer::clock::time_point next_look(frame_pacer& pacer, frame_pacer::clock::time_point now,
                                             display_news news) const;
    void run();
    void draw(std::string& out);
    bool check_size(std::string& out);
    template <class Done>
    void wait_knocking(std::unique_lock<std::mutex>& lock, Done done,
                       std::chrono::steady_clock::time_point limit);

    std::thread thread_;
    terminal_writer writer_;
    colour_mode mode_ = colour_mode::ansi16;

    std::mutex mutex_;
    std::condition_variable changed_;  // the suspend acknowledged, the thread finished
    bool stop_wanted_ = false;
    bool suspend_wanted_ = false;
    bool reenter_wanted_ = false;
    bool suspended_ = false;  // acknowledged by the thread
    bool finished_ = false;   // the thread has written its last

    std::atomic<bool> redraw_wanted_{false};
    bell_count bells_;
    std::atomic<bool> too_small_{false};  // written by the thread, read by the keyboard's

    // The thread's own state.
    terminal_view front_;
    screen_image back_{};
    bool entering_ = false;  // the alternate screen entered, the first frame not yet drawn
};

// The screen buffer as a frame shows it, and where the frame puts the cursor:
// at the BIOS cursor, if it is on.
void snapshot_screen(screen_image& image);
cursor_request screen_cursor();

}  // namespace ravelbox
