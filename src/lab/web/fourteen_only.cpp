// The page's module runs the fourteen alone: a routine file's Lua runs in
// the lab (lab/run/user_routine.cpp), and no page asks the module for one.
#include "lab/run/user_routine.h"

namespace ravelbox::lab {

const user_routine* routine_file_of(const algorithm_row&) {
    return nullptr;
}

void run_observed(const algorithm_row& row, observed_view page, std::int16_t count,
                  std::int16_t slow) {
    row.observed(page, count, slow);
}

}  // namespace ravelbox::lab
