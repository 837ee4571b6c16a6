// What each routine does and costs, one row per routine, written once: the
// README's table, the manual's section, the lesson page's text above a panel
// and the watch's help all come from these rows. The inventor and the source
// are the algorithm row's help line, never written twice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

// A count at best, on average and at worst, for n cells of distinct keys;
// "~" marks a leading term.
struct cost_row {
    const char* best;
    const char* average;
    const char* worst;
};

struct routine_note {
    const char* code_name;  // the algorithm row's
    const char* seen;       // what the screen shows while it runs
    cost_row comparisons;
    const char* moved;  // what the moves below count: "exchanges", "stores", ...
    cost_row moves;
    const char* why;  // one sentence on why it costs what it costs
};

extern const routine_note routine_notes[algorithm_count];

// The note of a routine; nullptr for a routine without one (a user's own).
const routine_note* note_of(std::string_view code_name);

// "n-1 / n^2/4 / n^2/2"
std::string cost_text(const cost_row& cost);

// The note's paragraphs as the watch says them: the name and the source (the
// help line), what you see, the comparisons, the moves, why.
std::vector<std::string> note_paragraphs(const algorithm_row& row, const routine_note& note);

// Words cut into lines of at most `width` columns (a word longer stands alone).
std::vector<std::string> wrapped(const std::string& text, int width);

}  // namespace ravelbox::lab
