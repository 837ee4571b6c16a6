/*
 * Drives the pause step, the two interrupt handlers and the hooking of their vectors. Each test
 * gets a fresh headless machine, whose constructor resets the globals used here: the break flag,
 * the tick counter, the vector table and the kept entries. Handlers have run by the time tick or
 * ctrl_break returns, so expectations follow at once.
 */
#include <gtest/gtest.h>

#include "pc/devices/interrupts.h"
#include "sorts/tick_break.h"
#include "support/pc_fixture.h"

namespace ravelbox {
namespace {

using tick_break = pc_test;

TEST_F(tick_break, step_waits_its_units_and_returns_the_break_flag) {
    struct case_ {
        std::int16_t slow;
        long units;
    };
    for (case_ c : {
             case_{0,      0 },
             {1,      1 },
             {16,     16},
             {-1,     0 },
             {-32768, 0 }
    }) {
        // The total adds up over the three steps below: slow 16 must give 48, and a negative slow
        // must not subtract.
        machine.delay_units = 0;
        break_flag = 0;
        EXPECT_EQ(step(c.slow), 0) << c.slow;
        break_flag = 1;
        EXPECT_EQ(step(c.slow), 1) << c.slow;
        EXPECT_EQ(step(c.slow), 1) << c.slow;  // step does not clear it
        EXPECT_EQ(machine.delay_units, 3 * c.units) << c.slow;
    }
}

TEST_F(tick_break, handlers_reach_the_flag_and_counter_through_the_vectors) {
    hook_vectors();
    machine.ctrl_break();
    EXPECT_EQ(break_flag.load(), 1);
    machine.tick(3);
    EXPECT_EQ(tick_counter.load(), 3u);
    tick_counter = 0xFFFFFFFFu;
    machine.tick();
    EXPECT_EQ(tick_counter.load(), 0u);
    unhook_vectors();
    machine.tick();
    EXPECT_EQ(tick_counter.load(), 0u);
}

void first() {}
void second() {}

TEST_F(tick_break, swap_vector_returns_the_entry_it_replaces) {
    // The argument is a byte address with four bytes to an entry: 0x6C / 4 = 0x1B.
    EXPECT_EQ(swap_vector(0x6C, first), nullptr);
    EXPECT_EQ(swap_vector(0x6C, second), &first);
    EXPECT_EQ(vector_table[0x1B].load(), &second);
    vector_of(interrupt::user_tick) = first;
    hook_vectors();
    EXPECT_EQ(kept_vectors.ctrl_break, &second);
    EXPECT_EQ(kept_vectors.user_tick, &first);
    unhook_vectors();
    EXPECT_EQ(vector_table[0x1B].load(), &second);
    EXPECT_EQ(vector_table[0x1C].load(), &first);
}

TEST_F(tick_break, the_sort_layers_reset_clears_the_flag_the_count_and_the_kept_entries) {
    // A non-null entry to keep: over an empty table the null check on it below would hold without
    // a reset.
    swap_vector(vector_entry(interrupt::ctrl_break), tick_handler);
    hook_vectors();  // keeps tick_handler as the entry it replaced
    break_flag = 1;
    tick_counter = 7;

    reset_sorting();

    EXPECT_EQ(break_flag.load(), 0);
    EXPECT_EQ(tick_counter.load(), 0u);
    EXPECT_EQ(kept_vectors.ctrl_break, nullptr);
    EXPECT_EQ(kept_vectors.user_tick, nullptr);
}

}  // namespace
}  // namespace ravelbox
