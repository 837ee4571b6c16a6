// The growth plot: one measure against the count of cells, both on log
// scales, one labelled line per routine in a colour of its own, as an SVG
// picture that reads well on its white background and inside the README.
#pragma once

#include <string>
#include <vector>

#include "lab/outputs/compare.h"

namespace ravelbox::lab {

enum class growth_measure { comparisons, stores, checkpoints, time };

// How a routine's line is drawn, one row per row of the algorithm table,
// found by the routine's code name: a colour dark enough to read on white (a contrast of at least 3
// to 1) and, where a colour repeats, a dash pattern of its own.
struct line_style {
    const char* code_name;  // the routine's, by which its row is found
    const char* colour;
    const char* dash;  // stroke-dasharray; empty: solid
};
extern const line_style line_styles[];  // algorithm_count rows

// The row of the routine's code name; a plain black line where there is none.
const line_style& line_style_of(const algorithm_row& row);

// The measure's name as the option takes it, and the other way round.
const char* measure_name(growth_measure measure);
bool find_measure(const std::string& name, growth_measure& measure);

double measured(const routine_figures& f, growth_measure measure);

// `growth` on a terminal: the measure, a row per routine and a column per
// count, in blocks of columns that fit 80 columns.
std::string growth_table(const std::vector<routine_figures>& figures, const page_choice& choice,
                         growth_measure measure);

std::string growth_svg(const std::vector<routine_figures>& figures, const page_choice& choice,
                       growth_measure measure);

}  // namespace ravelbox::lab
