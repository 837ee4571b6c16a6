// The watch without a terminal: the pace of a race, the places, the keys'
// moves and what the panels draw.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lab/watch.h"
#include "lab/watch_layout.h"

namespace ravelbox::lab {
namespace {

using std::chrono::milliseconds;

page_image first_page() {
    page_image page;
    EXPECT_TRUE(load_page({}, page));
    return page;
}

watch_request race(watch_pace pace, const char* slow) {
    watch_request r;
    r.routines = {find_algorithm("quicksort"), find_algorithm("heapsort")};
    r.pace = pace;
    r.slow = find_slow_motion(slow);
    return r;
}

std::string row_text(cell_grid& grid, int row) {
    std::string text;
    for (int c = 0; c < grid.columns; ++c) text += static_cast<char>(grid.at(row, c).character);
    return text;
}

// At the program's pace each checkpoint lasts the label's pause: 1 ms at 2,
// 4 ms at 8; at the operations' pace each operation does. Faster doubles it.
TEST(watch, the_pace_gives_each_checkpoint_or_operation_its_pause) {
    struct pace_case {
        watch_pace pace;
        const char* slow;
        int faster;
        long long ms;
        long long quicksort_units;  // checkpoints or operations done
    };
    const pace_case cases[] = {
        {watch_pace::program,    "2", 0, 100, 100},
        {watch_pace::program,    "8", 0, 100, 25 },
        {watch_pace::program,    "8", 2, 100, 100},
        {watch_pace::operations, "2", 0, 100, 100},
        {watch_pace::operations, "4", 1, 100, 100},
    };
    const page_image page = first_page();
    for (const pace_case& c : cases) {
        watch_model model(race(c.pace, c.slow), page);
        for (int k = 0; k < c.faster; ++k) model.act(watch_action::faster);
        model.advance(milliseconds(c.ms));
        const long long at = model.position(0);
        if (c.pace == watch_pace::program) {
            EXPECT_EQ(at, model.run(0).checkpoint_operation(c.quicksort_units)) << c.slow;
            EXPECT_EQ(model.position(1), model.run(1).checkpoint_operation(c.quicksort_units));
        } else {
            EXPECT_EQ(at, c.quicksort_units) << c.slow;
            EXPECT_EQ(model.position(1), c.quicksort_units);
        }
        EXPECT_EQ(model.time_ms(0), c.ms << c.faster)
            << c.slow;  // the run's time, not the real one
    }
}

// Heapsort pauses less often than quicksort, but makes more operations.
TEST(watch, the_places_follow_the_pace) {
    const page_image page = first_page();
    const watch_model by_pauses(race(watch_pace::program, "2"), page);
    EXPECT_EQ(by_pauses.place(0), 2);
    EXPECT_EQ(by_pauses.place(1), 1);
    const watch_model by_operations(race(watch_pace::operations, "2"), page);
    EXPECT_EQ(by_operations.place(0), 1);
    EXPECT_EQ(by_operations.place(1), 2);
}

TEST(watch, a_step_pauses_and_the_keys_move_every_panel) {
    watch_model model(race(watch_pace::program, "2"), first_page());
    EXPECT_TRUE(model.playing());
    model.act(watch_action::checkpoint_on);
    EXPECT_FALSE(model.playing());
    model.advance(milliseconds(500));  // paused: nothing moves
    EXPECT_EQ(model.position(0), model.run(0).checkpoint_operation(1));
    EXPECT_EQ(model.position(1), model.run(1).checkpoint_operation(1));
    model.act(watch_action::end);
    EXPECT_TRUE(model.all_done());
    model.act(watch_action::tenth_back);
    const long long tenth = model.run(1).operations() / 10;  // heapsort's is the longest
    EXPECT_EQ(model.position(1), model.run(1).operations() - tenth);
    EXPECT_EQ(model.position(0), model.run(0).operations() - tenth);
    model.act(watch_action::home);
    EXPECT_EQ(model.position(0), 0);
    model.act(watch_action::operation_back);
    EXPECT_EQ(model.position(0), 0);
    for (int k = 0; k < 30; ++k) model.act(watch_action::faster);
    EXPECT_EQ(model.speed(), fastest_speed);
    EXPECT_FALSE(model.act(watch_action::quit));
}

TEST(watch, the_panels_draw_their_titles_counts_and_last_operation) {
    watch_model model(race(watch_pace::program, "2"), first_page());
    for (int k = 0; k < 5; ++k) model.act(watch_action::checkpoint_on);
    cell_grid grid;
    grid.resize(161, 28);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" quicksort, random page 1"), 0u);
    EXPECT_EQ(row_text(grid, 0).find(" heapsort, random page 1"), 81u);
    EXPECT_NE(row_text(grid, 25).substr(0, 80).find("ck 5/6071"), std::string::npos);
    EXPECT_NE(row_text(grid, 25).substr(81).find("ck 5/2879"), std::string::npos);
    EXPECT_EQ(row_text(grid, 26).find("checkpoint 5"), 0u);  // the focused panel only
    EXPECT_EQ(row_text(grid, 26).substr(81).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(row_text(grid, 27).find("paused x1"), 0u);
    // The page itself is the held run's page at that position.
    run_state state;
    model.run(1).state_at(model.position(1), state);
    for (int cell = 0; cell < page_cells; ++cell)
        ASSERT_EQ(grid.at(1 + cell / 80, 81 + cell % 80).character, state.page[2 * cell]);
    // Too narrow for two: one at a time, which says so; the help line and
    // its legend within 80 columns even at the slowest speed.
    for (int k = 0; k < 10; ++k) model.act(watch_action::slower);
    grid.resize(80, 28);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" quicksort, random page 1 (1 of 2)"), 0u);
    EXPECT_NE(row_text(grid, 27).find("paused x1/16"), std::string::npos);
    EXPECT_NE(row_text(grid, 27).find(" stored "), std::string::npos);
    model.act(watch_action::focus);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" heapsort, random page 1 (2 of 2)"), 0u);
    // Too small for one panel: the notice, and no panel.
    grid.resize(79, 40);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find("Please make the terminal at least 80x28"), 0u);
}

}  // namespace
}  // namespace ravelbox::lab
