#include "lab/view/predict.h"

#include <algorithm>

#include "lab/run/lab_page.h"

namespace ravelbox::lab {

// clang-format off
const move_kind_row move_kinds[3] = {
    {op_kind::store,          "store"         },
    {op_kind::exchange,       "exchange"      },
    {op_kind::exchange_cells, "exchange_cells"},
};
// clang-format on

bool is_move(op_kind kind) {
    for (const move_kind_row& m : move_kinds)
        if (m.kind == kind) return true;
    return false;
}

// Clear of the run's own marks (green, red) and of one another.
// clang-format off
const predict_colour_row predict_colours[5] = {
    {predict_mark::cursor, "cursor", 0x70, "cursor"},  // black on light gray
    {predict_mark::picked, "picked", 0x5F, "picked"},  // bright white on magenta
    {predict_mark::right,  "right",  0x3F, "right" },  // bright white on cyan
    {predict_mark::wrong,  "wrong",  0x6F, "wrong" },  // bright white on brown
    {predict_mark::truth,  "truth",  0x1E, "the move"},  // yellow on blue
};

const predict_words_row predict_words[9] = {
    {predict_text::score,    "score",    "{right} of {asked}"},
    {predict_text::ask,      "ask",      "Which cells move next? Enter 2 cells (exchange) or 1 twice (store)"},
    {predict_text::picked,   "picked",   "Cell {a} picked: Enter another (exchange) or it again (store)"},
    {predict_text::right,    "right",    "Right: {move}."},
    {predict_text::wrong,    "wrong",    "Wrong: it was {move}."},
    {predict_text::again,    "again",    "Next? Enter 2 cells or 1 twice"},
    {predict_text::store,    "store",    "store into cell {a}"},
    {predict_text::exchange, "exchange", "exchange {a} and {b}"},
    {predict_text::none,     "none",     "No move is left in this run."},
};
// clang-format on

run_move next_move(const held_run& run, long long position) {
    const held_run::found_operation found = run.next_of(position, is_move);
    run_move move;
    if (found.after == 0) return move;
    move.after = found.after;
    move.kind = found.op.kind;
    move.cells[0] = found.op.cell;
    move.cells[1] = found.op.kind == op_kind::store ? found.op.cell : found.op.cell_b;
    return move;
}

bool grade(const int (&picks)[2], const run_move& move) {
    if (move.after == 0) return false;
    const int(&cells)[2] = move.cells;
    return (picks[0] == cells[0] && picks[1] == cells[1]) ||
           (picks[0] == cells[1] && picks[1] == cells[0]);
}

std::uint8_t predict_attribute(predict_mark mark) {
    return predict_colours[static_cast<int>(mark)].attribute;
}

const char* text_of(predict_text text) {
    return predict_words[static_cast<int>(text)].words;
}

std::string fill_words(const char* words, const std::vector<word_value>& values) {
    std::string text = words;
    for (const word_value& v : values) {
        const std::string name = std::string("{") + v.name + "}";
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + v.value.size()))
            text.replace(at, name.size(), v.value);
    }
    return text;
}

std::string move_words(const run_move& move) {
    const predict_text text =
        move.kind == op_kind::store ? predict_text::store : predict_text::exchange;
    return fill_words(text_of(text), {
                                         {"a", std::to_string(move.cells[0])},
                                         {"b", std::to_string(move.cells[1])}
    });
}

void predict_state::move_cursor(int by) {
    if (cursor + by >= 0 && cursor + by < page_cells) cursor += by;
}

bool predict_state::pick(int cell, const run_move& next) {
    if (next.after == 0) return false;
    if (graded) clear();
    if (picked < 0) {
        picked = cell;
        return false;
    }
    picks[0] = picked;
    picks[1] = cell;
    move = next;
    right = grade(picks, move);
    right_answers += right ? 1 : 0;
    ++asked;
    graded = true;
    picked = -1;
    return true;
}

std::string predict_state::line(const run_move& next) const {
    std::string text = fill_words(text_of(predict_text::score),
                                  {
                                      {"right", std::to_string(right_answers)},
                                      {"asked", std::to_string(asked)        }
    }) +
                       "  ";
    const bool left = next.after != 0;
    if (graded) {
        text += fill_words(text_of(right ? predict_text::right : predict_text::wrong),
                           {
                               {"move", move_words(move)}
        });
        return text + " " + text_of(left ? predict_text::again : predict_text::none);
    }
    if (picked >= 0)
        return text + fill_words(text_of(predict_text::picked), {
                                                                    {"a", std::to_string(picked)}
        });
    return text + text_of(left ? predict_text::ask : predict_text::none);
}

// Each cell once, the first mark said for it shown: the cursor, which the
// learner steers and must always see, then the grade or the pick.
std::vector<predict_cell_mark> predict_state::marks() const {
    std::vector<predict_cell_mark> out;
    const auto add = [&out](int cell, predict_mark mark) {
        if (cell < 0) return;
        for (const predict_cell_mark& m : out)
            if (m.cell == cell) return;
        out.push_back({cell, mark});
    };
    if (on) add(cursor, predict_mark::cursor);
    if (graded) {
        for (int cell : right ? picks : move.cells)
            add(cell, right ? predict_mark::right : predict_mark::truth);
        if (!right)
            for (int cell : picks) add(cell, predict_mark::wrong);
    }
    add(picked, predict_mark::picked);
    return out;
}

}  // namespace ravelbox::lab
