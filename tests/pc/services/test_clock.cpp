// Time on the headless machine's virtual clock: where slowed pauses end, and
// which ticks the timer gives when it wakes from a key wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/devices/timer_device.h"
#include "pc/services/console.h"
#include "sorts/tick_break.h"
#include "support/pc_fixture.h"

namespace ravelbox {
namespace {

constexpr std::int64_t ms = 1'000'000;

using slowed_pauses = pc_test;

// Each checkpoint comes back some time after its pause ended (the routine's
// work, a wake-up that came late), always less than a pause: every pause
// still ends on its beat, first one pause from the first call.
TEST_F(slowed_pauses, a_chain_that_comes_back_late_within_a_pause_ends_on_its_deadlines) {
    struct chain {
        std::int16_t slow;
        std::vector<std::int64_t> late_ns;  // after each pause, in turn
    };
    const chain chains[] = {
        {1,  {0}                          },
        {1,  {999'999}                    }, // just short of a whole pause
        {2,  {1, 1'500'000, 250'000, 0}   },
        {16, {15 * ms, 3 * ms, 15'999'999}},
    };
    for (const chain& c : chains) {
        SCOPED_TRACE(c.slow);
        machine.delay_ends.clear();
        machine.advance(10 * 16 * ms);  // a gap: the chain starts afresh
        const std::int64_t start = machine.now_ns();
        const int pauses = 1000;
        for (int k = 0; k < pauses; ++k) {
            step(c.slow);
            machine.advance(c.late_ns[static_cast<std::size_t>(k) % c.late_ns.size()]);
        }
        ASSERT_EQ(machine.delay_ends.size(), static_cast<std::size_t>(pauses));
        for (int k = 0; k < pauses; ++k)
            ASSERT_EQ(machine.delay_ends[static_cast<std::size_t>(k)],
                      start + (k + 1) * c.slow * ms)
                << "pause " << k;
    }
}

// A gap of a pause or more (a break, a suspend, a resize) is not made up by
// short pauses: the next is counted from now, and the beat goes on from it.
TEST_F(slowed_pauses, a_gap_longer_than_a_pause_restarts_from_now) {
    for (std::int64_t gap : {2 * ms, 2 * ms + 1, 20 * ms, 5000 * ms}) {
        SCOPED_TRACE(gap);
        step(2);
        machine.advance(gap);
        const std::int64_t back = machine.now_ns();
        machine.delay_ends.clear();
        step(2);
        step(2);
        EXPECT_EQ(machine.delay_ends, (std::vector<std::int64_t>{back + 2 * ms, back + 4 * ms}));
    }
}

TEST_F(slowed_pauses, the_unslowed_step_takes_no_time) {
    const std::int64_t start = machine.now_ns();
    for (int k = 0; k < 1000; ++k) step(0);
    EXPECT_EQ(machine.now_ns(), start);
    EXPECT_TRUE(machine.delay_ends.empty());
}

// Which ticks are due at a given time: tick n at tick_time(n) after the
// origin, each given once.
TEST(tick_schedule, gives_each_tick_that_fell_due_once) {
    struct take {
        std::int64_t at_ns;  // after the origin
        std::int64_t due;
    };
    const std::int64_t origin = 123'456'789;
    const take takes[] = {
        {0,                                0        },
        {tick_time(1).count() - 1,         0        },
        {tick_time(1).count(),             1        }, // on its time exactly
        {tick_time(1).count(),             0        }, // not twice
        {tick_time(10).count() + 5,        9        },
        {tick_time(11).count() - 1,        0        },
        {tick_time(65'536).count(),        65'526   }, // an hour at a menu
        {tick_time(1'193'183).count() + 1, 1'127'647},
    };
    tick_schedule schedule(origin);
    for (const take& t : takes) {
        EXPECT_EQ(schedule.take_due(origin + t.at_ns), t.due) << t.at_ns;
        EXPECT_GT(schedule.next_due_ns(), origin + t.at_ns);
    }
    schedule.restart(origin);
    EXPECT_EQ(schedule.take_due(origin + tick_time(3).count()), 3);
}

// The running timer gives its ticks one at a time, each on its deadline.
TEST(tick_schedule, gives_the_next_tick_alone) {
    const std::int64_t origin = 123'456'789;
    tick_schedule schedule(origin);
    schedule.give_next();
    EXPECT_EQ(schedule.next_due_ns(), origin + tick_time(2).count());
    EXPECT_EQ(schedule.take_due(origin + tick_time(1).count()), 0) << "given already";
    EXPECT_EQ(schedule.take_due(origin + tick_time(3).count()), 2);
}

using sleeping_timer = pc_test;

// While the program waits for a key the timer gives no tick; before the key
// is returned it gives every tick that fell due meanwhile, no more, no fewer.
TEST_F(sleeping_timer, gives_the_ticks_of_a_key_wait_before_the_program_reads_them) {
    hook_vectors();
    machine.run_timer();
    machine.advance(tick_time(2).count());
    ASSERT_EQ(tick_counter.load(), 2u) << "awake, it ticks as the clock passes";
    std::uint32_t during = 0;
    machine.then([&] {
        machine.advance(tick_time(100).count() + 1);
        during = tick_counter.load();
    });
    machine.press('x');
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(during, 2u) << "asleep while the program waits";
    EXPECT_EQ(tick_counter.load(), 102u);
    machine.advance(tick_time(1).count() + 1000);
    EXPECT_EQ(tick_counter.load(), 103u) << "and on its beat afterwards";

    // A key already typed: no wait, nothing to give.
    keyboard_buffer.push('y');
    EXPECT_EQ(read_key(), 'y');
    EXPECT_EQ(tick_counter.load(), 103u);
}

}  // namespace
}  // namespace ravelbox
