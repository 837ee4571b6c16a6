// Predict the next move: paused, the view asks which cells the focused
// routine will exchange (or store) next; the learner picks them with a
// cursor, the answer is graded from the recorded run, the true move is
// played and marked, and a score is kept. The rules and the words are here
// once; the watch draws them (lab/view/watch_model.cpp) and the lesson page
// receives them as data (lab/outputs/lesson_page.cpp, web/predict.js).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab/run/held_run.h"

namespace ravelbox::lab {

// What counts as a move: the operations that change the page, by the
// names the trace gives them.
struct move_kind_row {
    op_kind kind;
    const char* name;
};
extern const move_kind_row move_kinds[3];
bool is_move(op_kind kind);

// The next move after a position; `after` is the position just after it,
// 0 where the run has no move left.
struct run_move {
    long long after = 0;
    op_kind kind = op_kind::store;
    int cells[2] = {-1, -1};  // a store's cell twice
};
run_move next_move(const held_run& run, long long position);

// An answer is two picks: two cells for an exchange, one cell picked twice
// for a store. An exchange's cells count in either order.
bool grade(const int (&picks)[2], const run_move& move);

// The marks predicting draws, over the run's own.
enum class predict_mark { cursor, picked, right, wrong, truth };
struct predict_colour_row {
    predict_mark mark;
    const char* name;  // in the page's data
    std::uint8_t attribute;
    const char* legend;
};
extern const predict_colour_row predict_colours[5];
std::uint8_t predict_attribute(predict_mark mark);

// The words, with {a} {b} for cells, {move} for a move in words, {right}
// and {asked} for the score. One line of the view, within 80 columns with
// the score before it.
enum class predict_text { score, ask, picked, right, wrong, again, store, exchange, none };
struct predict_words_row {
    predict_text text;
    const char* name;  // in the page's data
    const char* words;
};
extern const predict_words_row predict_words[9];
const char* text_of(predict_text text);

// `words` with each {name} replaced by its value.
struct word_value {
    const char* name;
    std::string value;
};
std::string fill_words(const char* words, const std::vector<word_value>& values);
std::string move_words(const run_move& move);

struct predict_cell_mark {
    int cell;
    predict_mark mark;
};

// The learner's side of predicting: the cursor, the cell picked first, the
// last answer and its grade, the score.
struct predict_state {
    bool on = false;
    int cursor = 0;
    int picked = -1;
    bool graded = false;  // the last answer is shown until the next pick
    bool right = false;
    int picks[2] = {-1, -1};
    run_move move;
    int right_answers = 0;
    int asked = 0;

    // A new question: no pick, no grade shown.
    void clear() { picked = -1, graded = false; }
    // A cell picked, with `next` the move to come: true when that answered
    // the question (the grade is then in `right`, and the view plays `move`).
    bool pick(int cell, const run_move& next);
    // The cursor moved by `by` cells, kept on the page.
    void move_cursor(int by);
    // The line the view shows: the score, then the question, the pick or
    // the grade; `move` is the next move from where the view stands.
    std::string line(const run_move& next) const;
    // The cells marked on the focused panel.
    std::vector<predict_cell_mark> marks() const;
};

}  // namespace ravelbox::lab
