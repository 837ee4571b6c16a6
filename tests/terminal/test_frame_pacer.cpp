// The display's pacing on a clock of the test's own: a change after an idle
// spell is looked at once, no two frames come within one period, and nothing
// is looked at while nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "terminal/frame_pacer.h"

namespace ravelbox {
namespace {

using namespace std::chrono_literals;
using clock = frame_pacer::clock;
using time_point = clock::time_point;
constexpr auto period = frame_pacer::period;
constexpr auto never = time_point::max();

const time_point t0 = time_point(1000s);  // any start

display_news news(bool changed, bool settled = false, bool watched = false) {
    return {0, changed, settled, watched};
}

// A pacer that has sent one frame at `at` and heard nothing since.
frame_pacer drawn_at(time_point at) {
    frame_pacer pacer;
    EXPECT_EQ(pacer.next_look(at, news(true, true), false), at);
    pacer.looked(at, true);
    return pacer;
}

TEST(frame_pacer, nothing_is_looked_at_while_nothing_changes) {
    frame_pacer fresh;
    EXPECT_EQ(fresh.next_look(t0, news(false), false), never);
    frame_pacer pacer = drawn_at(t0);
    for (clock::duration later :
         {clock::duration(1ms), clock::duration(17ms), clock::duration(10s)})
        EXPECT_EQ(pacer.next_look(t0 + later, news(false), false), never);
    // A look that found nothing does not bring on another.
    pacer.looked(t0 + 10s, false);
    EXPECT_EQ(pacer.next_look(t0 + 11s, news(false), false), never);
}

TEST(frame_pacer, a_change_after_an_idle_spell_is_looked_at_at_once) {
    struct idle_case {
        const char* what;
        display_news heard;
        bool urgent;
        clock::duration waits;
    };
    const idle_case cases[] = {
        {"the program waits for a key", news(true, true),                   false,                0ms},
        {"a resize or the bell",                             news(false),                 true, 0ms},
        {"a run starts",                             news(false,                         false,          true), false, 0ms},
        {"a change still being made",                        news(true),                              false,                                                     frame_pacer::settle                                              },
    };
    for (const idle_case& c : cases) {
        for (clock::duration idle : {period, 2 * period, clock::duration(5s)}) {
            SCOPED_TRACE(c.what);
            frame_pacer pacer = drawn_at(t0);
            const time_point heard = t0 + idle;
            // A time already past means now.
            EXPECT_EQ(std::max(pacer.next_look(heard, c.heard, c.urgent), heard), heard + c.waits);
        }
    }
    // Not yet settled, then the program goes to wait: at once, not the settle.
    frame_pacer pacer = drawn_at(t0);
    EXPECT_EQ(pacer.next_look(t0 + 1s, news(true), false), t0 + 1s + frame_pacer::settle);
    EXPECT_EQ(pacer.next_look(t0 + 1s + 100us, news(true, true), false), t0 + 1s);
}

TEST(frame_pacer, a_change_within_a_period_of_a_frame_waits_for_the_period) {
    for (clock::duration since : {0us, 100us, 5000us, 16000us}) {
        frame_pacer pacer = drawn_at(t0);
        EXPECT_EQ(pacer.next_look(t0 + since, news(true, true), true), t0 + period)
            << since.count();
    }
}

TEST(frame_pacer, a_watched_screen_is_looked_at_once_a_period_even_when_woken_late) {
    frame_pacer pacer;
    EXPECT_LE(pacer.next_look(t0, news(false, false, true), false), t0) << "at once";
    int frames = 0;
    for (time_point now = t0; now < t0 + 1s;) {
        pacer.looked(now, true);
        ++frames;
        const time_point planned = pacer.next_look(now, news(false, false, true), false);
        EXPECT_GE(planned - now, period - 300us);
        now = planned + 300us;  // every wake-up a little late
    }
    EXPECT_EQ(frames, 60);
}

// A wake-up a whole period late or more counts when it came, not when it was
// planned: counted at the plan, the next frame would be due at once.
TEST(frame_pacer, a_look_a_period_late_counts_when_it_came) {
    for (clock::duration late : {period, period + 1us, 3 * period}) {
        frame_pacer pacer;
        pacer.looked(t0, true);
        const time_point planned = pacer.next_look(t0, news(false, false, true), false);
        ASSERT_EQ(planned, t0 + period);
        pacer.looked(planned + late, true);
        EXPECT_EQ(pacer.next_look(planned + late, news(false, false, true), false),
                  planned + late + period)
            << late.count();
    }
}

// News at random times (changes, the program waiting, runs starting and
// ending), the display looking exactly when the pacer says or re-planning
// when news comes first: no two frames within one period, every change
// looked at within a period, and no look while nothing is new.
TEST(frame_pacer, random_news_never_gives_two_frames_within_a_period) {
    std::mt19937 random(12);
    frame_pacer pacer;
    display_news state;
    time_point now = t0;
    time_point news_at = t0;
    time_point changed_at = never;
    time_point last_frame = time_point::min();
    int frames = 0;
    while (now < t0 + 60s) {
        const time_point next = pacer.next_look(now, state, false);
        if (next <= now) {
            EXPECT_TRUE(state.changed || state.watched) << "a look with nothing new";
            const bool sent = state.changed || random() % 2 == 0;
            if (changed_at != never) {
                EXPECT_LE(now - changed_at, period);
            }
            state.changed = state.settled = false;
            changed_at = never;
            pacer.looked(now, sent);
            if (sent) {
                if (last_frame != time_point::min()) {
                    EXPECT_GE(now - last_frame, period);
                }
                last_frame = now;
                ++frames;
            }
            continue;
        }
        if (next < news_at) {
            now = next;
            continue;
        }
        now = news_at;
        news_at = now + std::chrono::microseconds(random() % 30000);
        switch (random() % 5) {
            case 0:
            case 1:
                state.changed = true;
                if (changed_at == never) changed_at = now;
                break;
            case 2:
                state.settled = state.changed;
                break;
            case 3:
                state.watched = !state.watched && random() % 3 == 0;
                break;
            default:
                break;
        }
    }
    EXPECT_GT(frames, 1000);
}

}  // namespace
}  // namespace ravelbox
