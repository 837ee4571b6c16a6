// When the display looks at the screen buffer: a change that follows an idle
// spell is drawn at once, no two frames come within one frame period (60 a
// second at most), and while nothing changes the display does not look at
// all. A pure function of the times it is given, so it is tested on a clock
// of the test's own.
#pragma once

#include <chrono>

#include "pc/devices/display_doorbell.h"

namespace ravelbox {

class frame_pacer {
  public:
    using clock = std::chrono::steady_clock;
    static constexpr clock::duration period = frame_period;
    // A change the program has not finished (it has not gone to wait for a
    // key) is drawn this long after it was first heard of, so that a screen
    // being built is seen whole, and one that is never finished still shows.
    static constexpr clock::duration settle = std::chrono::milliseconds(1);

    // When to look next, knowing `news` at `now` and whether the display has
    // urgent work of its own (a resize, the bell, a redraw); time_point::max()
    // to sleep until told.
    clock::time_point next_look(clock::time_point now, const display_news& news, bool urgent);

    // The display looked at `now`, and sent a frame or found nothing to send.
    // A look planned for later comes at that time or a little after; it counts
    // at the time planned, so that late wake-ups do not slow the frames of a
    // run below 60 a second.
    void looked(clock::time_point now, bool sent);

  private:
    clock::time_point last_frame_ = clock::time_point::min();
    clock::time_point last_look_ = clock::time_point::min();
    clock::time_point heard_ = clock::time_point::max();  // of the change not yet looked at
    clock::time_point planned_ = clock::time_point::max();
    bool planned_ahead_ = false;  // planned for later than when it was asked
};

}  // namespace ravelbox
