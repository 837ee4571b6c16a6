// How the program tells the display that the screen may have changed, so
// that the display can sleep while nothing does instead of looking 60 times
// a second. The screen library, the console and the BIOS ring after they
// change the screen buffer or the cursor; the console says when the program
// waits for a key, which is when what it drew is complete. A sort run and the
// title write the buffer directly without ringing: they hold the screen
// watched (screen_watch), and the display looks at every frame meanwhile.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ravelbox {

// The display draws at most one frame in this period: 60 frames a second.
inline constexpr std::chrono::microseconds frame_period{16667};

// What the display learns from the doorbell.
struct display_news {
    std::uint64_t generation = 0;  // moves on with every piece of news
    bool changed = false;          // rung since the display last took the changes
    bool settled = false;          // and the program has gone to wait for a key since
    bool watched = false;          // the program is writing the buffer without ringing
};

class display_doorbell {
  public:
    using clock = std::chrono::steady_clock;

    // The program's side: cheap, and a wake-up only when the news is new.
    void ring();
    void program_waits();
    void begin_watch();
    void end_watch();  // also rings: what was written meanwhile is still to be shown

    // Any thread: a waiting display looks at its own requests (stop, a
    // resize, the bell, ...).
    void wake();

    // The display's side.
    display_news news();
    // Waits until the generation is no longer `seen` or `deadline` has come.
    void wait(std::uint64_t seen, clock::time_point deadline);
    // The display is about to look at the screen: the changes are taken.
    void take_changes();

    // Back to no news at all (a fresh PC in the tests).
    void reset();

  private:
    void publish();  // with the mutex held

    std::mutex mutex_;
    std::condition_variable news_;
    display_news state_;
    int watchers_ = 0;
};

}  // namespace ravelbox

// The devices' state (video_ram, bios_cursor, ...), after the types it holds.
#include "pc/devices/devices.h"
