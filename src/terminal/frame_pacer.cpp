#include "terminal/frame_pacer.h"

#include <algorithm>

namespace ravelbox {

namespace {

using time_point = frame_pacer::clock::time_point;

// t + d, staying at the ends of the clock's range instead of overflowing.
time_point after(time_point t, frame_pacer::clock::duration d) {
    if (t == time_point::min()) return time_point::min();
    if (t == time_point::max() || t > time_point::max() - d) return time_point::max();
    return t + d;
}

}  // namespace

time_point frame_pacer::next_look(time_point now, const display_news& news, bool urgent) {
    time_point ready = time_point::max();
    if (news.changed || urgent) {
        if (heard_ == time_point::max()) heard_ = now;
        ready = news.settled || urgent ? heard_ : after(heard_, settle);
    }
    // Written without ringing: looked at once a period.
    if (news.watched) ready = std::min(ready, after(last_look_, period));
    if (ready != time_point::max()) ready = std::max(ready, after(last_frame_, period));
    if (ready != planned_) {  // a new plan; the display may ask again before it is due
        planned_ = ready;
        planned_ahead_ = ready > now;
    }
    return ready;
}

void frame_pacer::looked(time_point now, bool sent) {
    const bool on_time = planned_ahead_ && planned_ <= now && now - planned_ < period;
    const time_point at = on_time ? planned_ : now;
    last_look_ = at;
    if (sent) last_frame_ = at;
    heard_ = time_point::max();
}

}  // namespace ravelbox
