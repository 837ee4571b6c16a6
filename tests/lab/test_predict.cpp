// Predicting the next move: the move found in the recorded run, the grade of
// an answer, and the keys of predict mode in the view's model.
#include <gtest/gtest.h>

#include <string>

#include "lab/view/watch_model.h"
#include "support/first_page.h"

namespace ravelbox::lab {
namespace {

watch_request request_of(std::vector<const char*> names, int count = 40) {
    watch_request r;
    for (const char* name : names) r.routines.push_back(find_algorithm(name));
    r.slow = find_slow_motion("2");
    r.count = count;
    return r;
}

// The cursor to a cell by the keys, from wherever it is.
void cursor_to(watch_model& model, int cell) {
    while (model.predicting().cursor / 80 < cell / 80) model.act(watch_action::cursor_down);
    while (model.predicting().cursor / 80 > cell / 80) model.act(watch_action::cursor_up);
    while (model.predicting().cursor < cell) model.act(watch_action::checkpoint_on);
    while (model.predicting().cursor > cell) model.act(watch_action::checkpoint_back);
}

void answer(watch_model& model, int first, int second) {
    cursor_to(model, first);
    model.act(watch_action::pick);
    cursor_to(model, second);
    model.act(watch_action::pick);
}

enum class reply { same, reversed, first_twice, second_wrong };

// Each kind of move, each kind of answer: an exchange's cells in either
// order, a store's cell twice; one cell too few or one wrong is wrong.
TEST(predict, each_kind_of_move_graded_for_each_kind_of_answer) {
    struct grade_case {
        const char* routine;
        op_kind first_move;
        reply answer;
        bool right;
    };
    const grade_case cases[] = {
        {"quicksort",         op_kind::exchange_cells, reply::same,         true },
        {"quicksort",         op_kind::exchange_cells, reply::reversed,     true },
        {"quicksort",         op_kind::exchange_cells, reply::first_twice,  false},
        {"quicksort",         op_kind::exchange_cells, reply::second_wrong, false},
        {"quicker_quicksort", op_kind::exchange,       reply::same,         true },
        {"quicker_quicksort", op_kind::exchange,       reply::reversed,     true },
        {"quicker_quicksort", op_kind::exchange,       reply::first_twice,  false},
        {"heap_sort",         op_kind::store,          reply::first_twice,  true },
        {"heap_sort",         op_kind::store,          reply::second_wrong, false},
    };
    const page_image page = first_page();
    for (const grade_case& c : cases) {
        watch_model model(request_of({c.routine}), page);
        model.act(watch_action::predict);
        const run_move move = model.next_move_of_focus();
        ASSERT_EQ(move.kind, c.first_move) << c.routine;
        const int a = move.cells[0];
        const int b = move.cells[1];
        const int other = (b + 1) % 40 == a ? (b + 2) % 40 : (b + 1) % 40;
        const int picks[4][2] = {
            {a, b    },
            {b, a    },
            {a, a    },
            {a, other}
        };
        const auto& p = picks[static_cast<int>(c.answer)];
        EXPECT_EQ(grade(p, move), c.right) << c.routine << " " << static_cast<int>(c.answer);
        answer(model, p[0], p[1]);
        // The true move played: the view just after it, the answer marked.
        EXPECT_EQ(model.position(0), move.after) << c.routine;
        EXPECT_EQ(model.predicting().right, c.right);
        const std::string line = model.predict_line();
        EXPECT_EQ(line.rfind(c.right ? "1 of 1  Right: " : "0 of 1  Wrong: it was ", 0), 0u)
            << line;
        EXPECT_NE(line.find(move_words(move)), std::string::npos) << line;
    }
}

// Right: the picked cells marked right. Wrong: the true cells shown, the
// picks not among them marked wrong; the cursor over all.
TEST(predict, the_marks_of_a_grade) {
    watch_model model(request_of({"quicksort"}), first_page());
    model.act(watch_action::predict);
    const run_move move = model.next_move_of_focus();
    const int a = move.cells[0], b = move.cells[1];
    answer(model, b, a);
    std::vector<predict_cell_mark> marks = model.predict_marks(0);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].cell, a);
    EXPECT_EQ(marks[0].mark, predict_mark::cursor);
    EXPECT_EQ(marks[1].cell, b);
    EXPECT_EQ(marks[1].mark, predict_mark::right);

    const run_move second = model.next_move_of_focus();
    const int c = second.cells[0];
    const int wrong = c == 0 ? 1 : 0;
    answer(model, c, wrong);
    marks = model.predict_marks(0);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].cell, wrong);
    EXPECT_EQ(marks[0].mark, predict_mark::cursor);
    EXPECT_EQ(marks[1].cell, c);
    EXPECT_EQ(marks[1].mark, predict_mark::truth);
    EXPECT_EQ(marks[2].cell, second.cells[1]);
    EXPECT_EQ(marks[2].mark, predict_mark::truth);
    EXPECT_EQ(model.predict_line().rfind("1 of 2  Wrong: it was ", 0), 0u);
    // A new pick clears the grade; leaving clears every mark.
    model.act(watch_action::pick);
    EXPECT_EQ(model.predict_line().rfind("1 of 2  Cell " + std::to_string(wrong) + " picked", 0),
              0u);
    model.act(watch_action::predict);
    EXPECT_TRUE(model.predict_marks(0).empty());
}

// Every routine, nothing routine-specific: walked move by move from the
// start, the moves found are the run's stores and exchanges, each once, and
// each one graded right ends just after it. Past the snapshots' interval too.
TEST(predict, every_routine_moves_are_its_stores_and_exchanges) {
    const page_image page = first_page();
    for (const algorithm_row& row : algorithm_table) {
        const held_run run(row, page, 100);
        const run_counts& n = run.final_counts();
        long long moves = 0;
        long long at = 0;
        for (run_move m = next_move(run, 0); m.after != 0; m = next_move(run, at)) {
            ASSERT_GT(m.after, at) << row.code_name;
            at = m.after;
            run_state state;
            run.state_at(at, state);
            ASSERT_EQ(state.last.kind, m.kind) << row.code_name << " at " << at;
            ++moves;
        }
        EXPECT_EQ(moves, n.stores - 2 * n.exchanges + n.exchanges) << row.code_name;
        EXPECT_EQ(next_move(run, run.operations()).after, 0) << row.code_name;
    }
}

// The last move of a run: graded, and then the run says no move is left;
// a pick there answers nothing.
TEST(predict, after_the_last_move_no_move_is_left) {
    watch_model model(request_of({"bubble_sort"}, 12), first_page());
    const held_run& run = model.run(0);
    long long last = 0;
    for (run_move m = next_move(run, 0); m.after != 0; m = next_move(run, m.after)) last = m.after;
    model.act(watch_action::predict);
    while (next_move(run, model.position(0)).after != last) model.act(watch_action::operation_on);
    const run_move move = model.next_move_of_focus();
    answer(model, move.cells[0], move.cells[1]);
    EXPECT_EQ(model.position(0), last);
    EXPECT_EQ(model.predict_line(),
              "1 of 1  Right: " + move_words(move) + ". No move is left in this run.");
    model.act(watch_action::pick);
    model.act(watch_action::pick);
    EXPECT_EQ(model.predicting().asked, 1);
    model.act(watch_action::end);
    EXPECT_EQ(model.predict_line(), "1 of 1  No move is left in this run.");
}

// In a race the question is the focused run's; Tab moves it on and asks
// again; only the focused panel is marked; one score for the race.
TEST(predict, a_race_asks_of_each_routine_in_turn) {
    watch_model model(request_of({"quicksort", "heap_sort"}), first_page());
    model.act(watch_action::predict);
    run_move move = model.next_move_of_focus();
    answer(model, move.cells[0], move.cells[1]);
    EXPECT_EQ(model.position(0), move.after);
    model.act(watch_action::focus);
    EXPECT_TRUE(model.predict_marks(0).empty());
    EXPECT_FALSE(model.predict_marks(1).empty());
    move = model.next_move_of_focus();
    EXPECT_EQ(move.after, next_move(model.run(1), model.position(1)).after);
    EXPECT_EQ(move.kind, op_kind::store);
    answer(model, move.cells[0], move.cells[0]);
    EXPECT_EQ(model.position(1), move.after);
    EXPECT_EQ(model.predict_line().rfind("2 of 2  Right: store into cell ", 0), 0u);
}

// Predicting pauses and takes the arrows for the cursor; a play leaves it;
// outside it the cursor keys do nothing and the arrows step.
TEST(predict, the_keys_in_and_out_of_predict_mode) {
    watch_model model(request_of({"quicksort"}), first_page());
    EXPECT_TRUE(model.playing());
    model.act(watch_action::predict);
    EXPECT_FALSE(model.playing());
    const race_clock clock = model.clock();
    const int cursor = model.predicting().cursor;
    model.act(watch_action::checkpoint_on);
    model.act(watch_action::cursor_down);
    EXPECT_EQ(model.predicting().cursor, cursor + 81);
    EXPECT_EQ(model.clock(), clock);
    model.act(watch_action::play_pause);
    EXPECT_FALSE(model.predicting().on);
    EXPECT_TRUE(model.playing());
    model.act(watch_action::cursor_down);
    model.act(watch_action::pick);
    EXPECT_EQ(model.predicting().cursor, cursor + 81);
    EXPECT_EQ(model.predicting().picked, -1);
    model.act(watch_action::checkpoint_on);
    EXPECT_EQ(model.clock().tick, 1);
    // The cursor stays on the page.
    model.act(watch_action::predict);
    for (int k = 0; k < 30; ++k) model.act(watch_action::cursor_down);
    EXPECT_EQ(model.predicting().cursor / 80, 23);
    for (int k = 0; k < 100; ++k) model.act(watch_action::checkpoint_on);
    EXPECT_EQ(model.predicting().cursor, page_cells - 1);
    for (int k = 0; k < 30; ++k) model.act(watch_action::cursor_up);
    for (int k = 0; k < 100; ++k) model.act(watch_action::checkpoint_back);
    EXPECT_EQ(model.predicting().cursor, 0);
}

// The view's one line, within 80 columns at its longest: the farthest
// cells, a score of three figures.
TEST(predict, every_line_fits_80_columns) {
    predict_state s;
    s.on = true;
    s.right_answers = 999;
    s.asked = 999;
    s.move = {
        1, op_kind::exchange, {1918, 1919}
    };
    const run_move left = {
        1, op_kind::exchange, {1918, 1919}
    };
    const run_move none;
    for (const run_move& next : {left, none}) {
        s.graded = false;
        s.picked = -1;
        EXPECT_LE(s.line(next).size(), 80u) << s.line(next);
        s.picked = 1919;
        EXPECT_LE(s.line(next).size(), 80u) << s.line(next);
        s.picked = -1;
        s.graded = true;
        for (bool right : {true, false}) {
            s.right = right;
            EXPECT_LE(s.line(next).size(), 80u) << s.line(next);
        }
    }
}

// The watch draws it all: the cursor and the marks in their colours over
// the focused page, the line on the help row.
TEST(predict, the_watch_draws_the_cursor_the_marks_and_the_line) {
    watch_model model(request_of({"quicksort"}), first_page());
    model.act(watch_action::predict);
    const run_move move = model.next_move_of_focus();
    cursor_to(model, move.cells[0]);
    model.act(watch_action::pick);
    model.act(watch_action::cursor_down);
    cell_grid grid;
    grid.resize(80, 28);
    model.draw(grid);
    const auto attribute = [&grid](int cell) {
        return grid.at(1 + cell / 80, cell % 80).attribute;
    };
    EXPECT_EQ(attribute(move.cells[0]), predict_attribute(predict_mark::picked));
    EXPECT_EQ(attribute(move.cells[0] + 80), predict_attribute(predict_mark::cursor));
    std::string help;
    for (int c = 0; c < 80; ++c) help += static_cast<char>(grid.at(27, c).character);
    EXPECT_EQ(help.rfind(model.predict_line(), 0), 0u) << help;
    // The keys' box tells predicting's keys and shows its colours whole.
    model.act(watch_action::keys);
    model.draw(grid);
    std::string box;
    for (int r = 0; r < 28; ++r)
        for (int c = 0; c < 80; ++c) box += static_cast<char>(grid.at(r, c).character);
    EXPECT_NE(box.find("again: stop; Left Right: the cursor"), std::string::npos);
    for (const predict_colour_row& c : predict_colours)
        EXPECT_NE(box.find(std::string(" ") + c.legend + " "), std::string::npos) << c.legend;
}

}  // namespace
}  // namespace ravelbox::lab
