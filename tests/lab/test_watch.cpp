// The watch without a terminal: the pace of a race, the places, the keys'
// moves and what the panels draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "lab/run/routine_source.h"
#include "lab/view/watch.h"
#include "lab/view/watch_layout.h"
#include "support/first_page.h"

namespace ravelbox::lab {
namespace {

using std::chrono::milliseconds;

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

// Places rank by what the pace counts, fewer first; ties share a place; a
// routine without a key is never placed and ranks with none.
TEST(watch, the_places_follow_the_pace_and_leave_out_a_routine_without_a_key) {
    const page_image page = first_page();
    struct place_case {
        watch_pace pace;
        int quicksort, heapsort;
        const char* heapsort_result;
    };
    const place_case cases[] = {
        {watch_pace::program,     2, 1, "in order, 1st by checkpoints"}, // fewer pauses
        {watch_pace::operations,  1, 2, "in order, 2nd by operations" },
        {watch_pace::comparisons, 1, 2, "in order, 2nd by comparisons"},
    };
    for (const place_case& c : cases) {
        watch_request r = race(c.pace, "2");
        r.routines.push_back(find_algorithm("your sort"));
        watch_model model(r, page);
        EXPECT_EQ(model.place(0), c.quicksort);
        EXPECT_EQ(model.place(1), c.heapsort);
        EXPECT_EQ(model.place(2), 0);
        model.act(watch_action::end);
        run_state state;
        model.run(1).state_at(model.position(1), state);
        EXPECT_EQ(model.result_text(1, state), c.heapsort_result);
        model.run(2).state_at(model.position(2), state);
        EXPECT_EQ(model.result_text(2, state), "-");
    }
    struct ranks {
        std::vector<long long> units;
        std::vector<bool> keyed;
        std::vector<int> places;
    };
    const ranks tables[] = {
        {{5, 3, 5, 1}, {true, true, true, true}, {3, 2, 3, 1}},
        {{5, 0, 2},    {true, false, true},      {2, 0, 1}   },
        {{7, 7},       {true, true},             {1, 1}      },
    };
    for (const ranks& t : tables) EXPECT_EQ(places_of(t.units, t.keyed), t.places);
}

// One clock for every panel: PgDn from Home moves each to the same tick,
// a tenth of the race, whatever its own length.
TEST(watch, a_tenth_from_home_leaves_every_panel_on_the_same_clock) {
    const page_image page = first_page();
    for (watch_pace pace : {watch_pace::program, watch_pace::operations, watch_pace::comparisons}) {
        watch_model model(race(pace, "2"), page);
        model.act(watch_action::home);
        model.act(watch_action::tenth_on);
        const long long tenth = (model.length() + 9) / 10;
        EXPECT_EQ(model.clock(), (race_clock{tenth, 0}));
        EXPECT_EQ(model.time_ms(0), model.time_ms(1));
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(model.position(k), pace_unit_operation(model.run(k), pace, tenth));
        model.act(watch_action::tenth_back);
        EXPECT_EQ(model.position(0), 0);
        EXPECT_EQ(model.position(1), 0);
    }
}

// The race's last tick is the longest run's count: the status and the
// panel both say "of 6071", and the tick before it is one checkpoint short.
TEST(watch, the_last_checkpoint_shown_is_the_runs_count) {
    watch_model model(race(watch_pace::program, "2"), first_page());
    model.act(watch_action::end);
    EXPECT_EQ(model.position_text(), "6071 of 6071 checkpoints");
    run_state state;
    model.run(0).state_at(model.position(0), state);
    EXPECT_NE(model.counts_text(0, state).find("ck 6071/6071"), std::string::npos);
    EXPECT_TRUE(state.done);
    model.act(watch_action::checkpoint_back);
    EXPECT_EQ(model.position_text(), "6070 of 6071 checkpoints");
    model.run(0).state_at(model.position(0), state);
    EXPECT_NE(model.counts_text(0, state).find("ck 6070/6071"), std::string::npos);
    EXPECT_FALSE(state.done);
}

// At pace comparisons the clock counts comparisons; Right sets it from the
// focused run's next checkpoint, and the other panel follows the clock.
TEST(watch, at_pace_comparisons_the_clock_counts_comparisons) {
    watch_model model(race(watch_pace::comparisons, "2"), first_page());
    model.advance(milliseconds(100));
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(model.position(k), model.run(k).comparison_operation(100));
    EXPECT_EQ(model.length(), model.run(1).comparisons());  // heapsort compares more
    model.act(watch_action::home);
    model.act(watch_action::checkpoint_on);
    const held_run& quick = model.run(0);
    EXPECT_EQ(model.position(0), quick.next_checkpoint(0));
    EXPECT_EQ(model.clock().tick, quick.comparisons_at(quick.next_checkpoint(0)));
    EXPECT_EQ(model.position(1),
              model.run(1).comparison_operation(model.clock().tick) + model.clock().sub);
    model.act(watch_action::checkpoint_back);
    EXPECT_EQ(model.position(0), 0);
    EXPECT_EQ(model.status_text(), "paused  pace: comparisons, x1  0:00:00.000");
}

// The clock at the end stops the play and says so; Space then plays again
// from the start.
TEST(watch, a_finished_race_stops_and_space_replays_it) {
    watch_model model(race(watch_pace::operations, "2"), first_page());
    for (int k = 0; k < fastest_speed; ++k) model.act(watch_action::faster);
    model.advance(std::chrono::seconds(60));
    EXPECT_TRUE(model.all_done());
    EXPECT_FALSE(model.playing());
    EXPECT_EQ(model.status(), view_status::finished);
    EXPECT_EQ(model.status_text().rfind("finished  pace: operations, x4096  ", 0), 0u);
    EXPECT_EQ(model.position(0), model.run(0).operations());
    model.act(watch_action::play_pause);
    EXPECT_TRUE(model.playing());
    EXPECT_EQ(model.clock(), race_clock{});
    EXPECT_EQ(model.status(), view_status::playing);
    model.act(watch_action::play_pause);
    EXPECT_EQ(model.status(), view_status::paused);
}

// Steps pause; a step by operation moves the focused run by one, and the
// others follow the clock it sets.
TEST(watch, a_step_pauses_and_the_keys_move_every_panel) {
    watch_model model(race(watch_pace::program, "2"), first_page());
    EXPECT_TRUE(model.playing());
    model.act(watch_action::checkpoint_on);
    EXPECT_FALSE(model.playing());
    model.advance(milliseconds(500));  // paused: nothing moves
    EXPECT_EQ(model.position(0), model.run(0).checkpoint_operation(1));
    EXPECT_EQ(model.position(1), model.run(1).checkpoint_operation(1));
    model.act(watch_action::operation_on);
    EXPECT_EQ(model.clock(), (race_clock{1, 1}));
    EXPECT_EQ(model.position(0), model.run(0).checkpoint_operation(1) + 1);
    model.act(watch_action::checkpoint_back);  // back to the checkpoint it stood past
    EXPECT_EQ(model.clock(), (race_clock{1, 0}));
    model.act(watch_action::operation_back);
    EXPECT_EQ(model.position(0), model.run(0).checkpoint_operation(1) - 1);
    model.act(watch_action::home);
    model.act(watch_action::operation_back);
    EXPECT_EQ(model.position(0), 0);
    for (int k = 0; k < 30; ++k) model.act(watch_action::faster);
    EXPECT_EQ(model.speed(), fastest_speed);
    for (int k = 0; k < 30; ++k) model.act(watch_action::slower);
    EXPECT_EQ(model.speed(), slowest_speed);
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
    // Paused, every panel says its last operation, numbered as the trace does.
    const std::string quick = std::to_string(model.position(0)) + " checkpoint 5";
    const std::string heap = std::to_string(model.position(1)) + " checkpoint 5";
    EXPECT_EQ(row_text(grid, 26).find(quick), 0u);
    EXPECT_EQ(row_text(grid, 26).find(heap), 81u);
    EXPECT_EQ(row_text(grid, 27).find("paused  pace: program, x1  0:00:00.005"), 0u);
    EXPECT_NE(row_text(grid, 27).find("5 of 6071 checkpoints"), std::string::npos);
    // The page itself is the held run's page at that position, the marks
    // in their colours.
    run_state state;
    model.run(1).state_at(model.position(1), state);
    for (int cell = 0; cell < page_cells; ++cell)
        ASSERT_EQ(grid.at(1 + cell / 80, 81 + cell % 80).character, state.page[2 * cell]);
    for (const cell_mark& m : marks_of(state.marks))
        EXPECT_EQ(grid.at(1 + m.cell / 80, 81 + m.cell % 80).attribute,
                  m.kind == mark_kind::compared ? 0x2F : 0x4F);
    // Too narrow for two: one at a time, which says so; the help line and
    // its legend within 80 columns even at the slowest speed.
    for (int k = 0; k < 10; ++k) model.act(watch_action::slower);
    grid.resize(80, 28);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" quicksort, random page 1 (1 of 2)"), 0u);
    EXPECT_NE(row_text(grid, 27).find("paused  pace: program, x1/16"), std::string::npos);
    EXPECT_NE(row_text(grid, 27).find(" stored "), std::string::npos);
    model.act(watch_action::focus);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" heapsort, random page 1 (2 of 2)"), 0u);
    // Too small for one panel: the notice, and no panel.
    grid.resize(79, 40);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find("Please make the terminal at least 80x25"), 0u);
}

bool shows(cell_grid& grid, const std::string& text) {
    for (int row = 0; row < grid.rows; ++row)
        if (row_text(grid, row).find(text) != std::string::npos) return true;
    return false;
}

// Quicksort and heapsort at the program's pace, stepped to their 5th
// checkpoint, drawn on a terminal of a given size.
struct compact_watch : ::testing::Test {
    watch_model model{race(watch_pace::program, "2"), first_page()};
    cell_grid grid;
    compact_watch() {
        for (int k = 0; k < 5; ++k) model.act(watch_action::checkpoint_on);
    }
    void draw(int columns, int rows) {
        grid.resize(columns, rows);
        model.draw(grid);
    }
};

// Where only the program's 80x25 is left, each panel is the page and one
// line under it, in the status line's place; the focused one's line says
// the status and where the keys are.
TEST_F(compact_watch, the_panels_draw_the_page_and_one_line) {
    draw(161, 25);
    run_state quick;
    run_state heap;
    model.run(0).state_at(model.position(0), quick);
    model.run(1).state_at(model.position(1), heap);
    const std::string line = row_text(grid, 24);
    EXPECT_EQ(line.find("quicksort  0:00:00.005  c " + std::to_string(quick.counts.comparisons) +
                        " r " + std::to_string(quick.counts.reads)),
              0u);
    EXPECT_NE(line.substr(0, 80).find(" k 5 st "), std::string::npos);
    EXPECT_NE(line.substr(0, 80).find("paused  ? keys"), std::string::npos);
    EXPECT_EQ(line.find("heapsort  0:00:00.005  c " + std::to_string(heap.counts.comparisons)),
              81u);
    EXPECT_EQ(line.substr(81).find(" st "), std::string::npos) << "heapsort keeps no stack";
    EXPECT_NE(line.substr(81).find(" x 0 k 5"), std::string::npos) << "a count of none is told";
    EXPECT_EQ(line.substr(81).find("? keys"), std::string::npos) << "only the focus says it";
    for (int cell = 0; cell < page_cells; ++cell) {
        ASSERT_EQ(grid.at(cell / 80, cell % 80).character, quick.page[2 * cell]);
        ASSERT_EQ(grid.at(cell / 80, 81 + cell % 80).character, heap.page[2 * cell]);
    }
    for (const cell_mark& m : marks_of(heap.marks))
        EXPECT_EQ(grid.at(m.cell / 80, 81 + m.cell % 80).attribute,
                  m.kind == mark_kind::compared ? 0x2F : 0x4F);
    // One at 80x25: it says which of how many, and Tab shows the next.
    draw(80, 25);
    EXPECT_EQ(row_text(grid, 24).find("quicksort 1/2  0:00:00.005"), 0u);
    model.act(watch_action::focus);
    draw(80, 25);
    EXPECT_EQ(row_text(grid, 24).find("heapsort 2/2  0:00:00.005"), 0u);
    EXPECT_EQ(grid.at(0, 0).character, heap.page[0]);
    // A line with no room for the status keeps its counts whole.
    model.act(watch_action::end);
    model.act(watch_action::focus);
    draw(80, 25);
    model.run(0).state_at(model.position(0), quick);
    const std::string text = model.compact_text(0, quick, true, 80);
    EXPECT_EQ(row_text(grid, 24).substr(0, text.size()), text);
    EXPECT_EQ(row_text(grid, 24).find("finished"), std::string::npos);
}

// On ? at 80x25 the box holds every key, and what the compact line leaves
// out: the status and the clock's place, the focused panel's title and
// last operation, the short labels in full and the marks' colours. The
// compact line stays under it.
TEST_F(compact_watch, the_keys_at_80x25_tell_what_the_line_leaves_out) {
    model.act(watch_action::focus);
    model.act(watch_action::keys);
    draw(80, 25);
    for (const watch_key_row& k : watch_keys)
        if (k.help != nullptr) {
            EXPECT_TRUE(shows(grid, k.help)) << k.help;
        }
    for (const std::string& text :
         {std::string("paused  pace: program, x1  0:00:00.005"),
          std::string("5 of 6071 checkpoints"), std::string("heapsort, random page 1"),
          std::to_string(model.position(1)) + " checkpoint 5",
          std::string("c comparisons, r reads, s stores, x exchanges, k checkpoints, st stack"),
          std::string(" compared "), std::string(" stored ")})
        EXPECT_TRUE(shows(grid, text)) << text;
    EXPECT_EQ(row_text(grid, 24).find("heapsort 2/2"), 0u);
    // Finished, the title gives the result.
    model.act(watch_action::end);
    draw(80, 25);
    EXPECT_TRUE(shows(grid, "heapsort, random page 1  in order, 1st by checkpoints"));
    EXPECT_TRUE(shows(grid, "finished  pace: program"));
}

// The compact line keeps the clock and every count whole within its 80
// columns, for four panels and the counts of the longest run on a full page
// (bubble sort on the descending page, as compare counts it), the longest
// name too, whose name gives way. The width is a column short of 80, since
// a run that long at --slow 32 has a clock a digit longer than this one's.
TEST(watch, the_compact_line_keeps_its_counts_whole_within_80_columns) {
    struct line_case {
        const char* routine;
        run_counts counts;
        const char* name_shown;
    };
    // clang-format off
    const line_case cases[] = {
        {"quicksort",             {22923,   36209,   12142,   6071,    6071,    0, 20},  "quicksort 1/4"},
        {"bubble sort",           {3646100, 7295580, 3647580, 1823790, 1823790, 0, -1}, "bubble sort 1/4"},
        {"median-of-3 quicksort", {3646100, 7295580, 3647580, 1823790, 1823790, 0, 381}, "medi 1/4"},
    };
    // clang-format on
    for (const line_case& c : cases) {
        watch_request r;
        r.routines = {find_algorithm(c.routine), find_algorithm("heapsort"),
                      find_algorithm("heapsort"), find_algorithm("heapsort")};
        r.slow = find_slow_motion("32");
        r.count = 100;
        watch_model model(r, first_page());
        model.act(watch_action::end);
        run_state state;
        state.counts = c.counts;
        const std::string line = model.compact_text(0, state, true, 79);
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 79u);
        EXPECT_EQ(
            line.find(std::string(c.name_shown) + "  " + clock_text(model.time_ms(0)) + "  c " +
                      std::to_string(c.counts.comparisons) + " r " +
                      std::to_string(c.counts.reads) + " s " + std::to_string(c.counts.stores) +
                      " x " + std::to_string(c.counts.exchanges) + " k " +
                      std::to_string(c.counts.checkpoints)),
            0u);
        if (c.counts.stack >= 0) {
            const std::string stack = " st " + std::to_string(c.counts.stack);
            EXPECT_EQ(line.substr(line.size() - stack.size()), stack);
        } else {
            EXPECT_EQ(line.find(" st "), std::string::npos);
        }
    }
}

// The row of the grid whose cells from `column` on are lit as the code's
// line is, or -1.
int lit_row(cell_grid& grid, int column) {
    for (int row = 0; row < grid.rows; ++row)
        if (grid.at(row, column).attribute == 0x30 && grid.at(row, column + 1).attribute == 0x30)
            return row;
    return -1;
}

// Beside the panel where the terminal has room, the routine's header with
// the line of the last operation lit. Where there is no room, c shows it
// over the focused panel's page, and c again hides it.
TEST(watch, the_code_pane_lights_the_line_of_the_last_operation) {
    watch_request r;
    r.routines = {find_algorithm("bubble sort")};
    watch_model model(r, first_page());
    model.act(watch_action::play_pause);
    for (int k = 0; k < 7; ++k) model.act(watch_action::operation_on);
    run_state state;
    model.run(0).state_at(model.position(0), state);
    const routine_source source = source_of(model.run(0).row());
    const std::string lit_text(line_of(source.text, state.last.line));
    ASSERT_FALSE(lit_text.empty());

    cell_grid grid;
    grid.resize(panel_columns + 1 + code_pane_columns, 28);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find("src/sorts/bubble_sort.h"), 81u);
    const int row = lit_row(grid, 81);
    ASSERT_GT(row, 0);
    const std::string shown = row_text(grid, row).substr(81);
    EXPECT_EQ(shown.find(std::to_string(state.last.line) + " "), 1u) << shown;
    EXPECT_EQ(shown.find(lit_text.substr(0, 30)), 4u) << shown;

    grid.resize(80, 28);
    model.draw(grid);
    EXPECT_EQ(lit_row(grid, 0), -1);
    model.act(watch_action::code);
    model.draw(grid);
    EXPECT_EQ(row_text(grid, 0).find(" bubble sort"), 0u);
    EXPECT_EQ(row_text(grid, 1).find("src/sorts/bubble_sort.h"), 0u);
    const int over = lit_row(grid, 0);
    ASSERT_GT(over, 1);
    EXPECT_NE(row_text(grid, over).find(lit_text.substr(0, 30)), std::string::npos);
    model.act(watch_action::code);
    model.draw(grid);
    EXPECT_EQ(lit_row(grid, 0), -1);
}

// Every action has one row that tells it; a browser key names one row;
// leaving is the watch's alone.
TEST(watch, the_keys_table_tells_each_action_once) {
    for (const watch_key_row& k : watch_keys) {
        int told = 0;
        for (const watch_key_row& o : watch_keys) {
            if (o.action == k.action && o.help != nullptr) ++told;
            if (&o != &k && k.browser_key && o.browser_key) {
                EXPECT_STRNE(o.browser_key, k.browser_key);
            }
            if (o.action == k.action) {
                EXPECT_STREQ(o.action_name, k.action_name);
            }
        }
        EXPECT_EQ(told, 1) << k.action_name;
        EXPECT_EQ(k.browser_key == nullptr, k.action == watch_action::quit) << k.action_name;
        EXPECT_EQ(find_watch_key(k.key), &k);
    }
    EXPECT_EQ(pace_help(watch_pace::comparisons, *find_slow_motion("8")),
              "pace comparisons: comparisons, each 4 ms at x1");
}

// The marks: compared first, a cell once, none for a cell held aside.
TEST(watch, the_marks_of_a_position) {
    run_highlights h;
    h.compared[0] = 5;
    h.compared[1] = 9;
    h.stored[0] = 9;
    h.stored[1] = 12;
    const std::vector<cell_mark> marks = marks_of(h);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].cell, 9);
    EXPECT_EQ(marks[1].kind, mark_kind::compared);
    EXPECT_EQ(marks[2].kind, mark_kind::stored);
    EXPECT_TRUE(marks_of(run_highlights{}).empty());
}

// --count: the routines sort the page's first cells and leave the rest as
// they were, as in every command that takes a page.
TEST(watch, a_count_sorts_only_the_first_cells) {
    const page_image page = first_page();
    watch_request r = race(watch_pace::operations, "2");
    r.count = 100;
    watch_model model(r, page);
    model.act(watch_action::end);
    for (int k = 0; k < model.panels(); ++k) {
        run_state state;
        model.run(k).state_at(model.position(k), state);
        EXPECT_TRUE(state.counts.in_order);
        EXPECT_TRUE(std::equal(page.begin() + 200, page.end(), state.page.begin() + 200));
        EXPECT_FALSE(std::equal(page.begin(), page.begin() + 200, state.page.begin()));
    }
}

}  // namespace
}  // namespace ravelbox::lab
