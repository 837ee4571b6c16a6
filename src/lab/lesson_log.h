// A run logged for the lesson page: every operation of the routine on the
// observed page, in order, packed small (see lesson_log.cpp for the bytes),
// with the run's counts and the moments its range stack grew.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lab/counting.h"
#include "lab/lab_page.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

struct lesson_log {
    const algorithm_row* row = nullptr;
    std::string operations;  // the packed operations
    run_counts counts;
    // (operations done, most ranges held so far) each time the most grew.
    std::vector<std::pair<long long, int>> stack_rises;
};

lesson_log log_run(const algorithm_row& row, const page_image& page, int count);

}  // namespace ravelbox::lab
