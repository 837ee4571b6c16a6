// The lab's command line: a command and its options, checked whole before
// any work starts, so that a mistake costs nothing and says what is wrong.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lab/outputs/compare.h"
#include "lab/outputs/plot.h"
#include "lab/outputs/trace.h"
#include "lab/run/lab_page.h"
#include "lab/run/user_routine.h"
#include "lab/view/watch.h"
#include "page/page_choices.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

enum class lab_command { none, compare, growth, trace, record, watch, html, sound, new_routine };

struct lab_options {
    lab_command command = lab_command::none;
    bool help = false;
    bool version = false;
    std::vector<const algorithm_row*> routines;  // each once; none named: every one
    // The routine files named, loaded: their rows are among `routines`.
    std::shared_ptr<user_routine_set> routine_files;
    page_choice choice;
    int count = page_cells;   // the cells sorted, for the commands that take --count
    std::vector<int> counts;  // growth, in increasing order, each once; empty: the default
    figures_format format = figures_format::table;
    bool format_given = false;  // growth: a table on a terminal unless a format is named
    trace_format trace_as = trace_format::json_lines;
    std::string output;  // empty: standard output
    std::string plot;
    growth_measure measure = growth_measure::comparisons;
    long long limit = 0;
    long long break_at = 0;
    const slow_motion_row* slow = &slow_motion_table[0];  // record's --slow (watch: 2 unless given)
    watch_pace pace = watch_pace::program;  // watch, html: operations for a race unless given
    bool table_of_all = false;              // html: no routine named
    double max_seconds = 0;                 // record: 0 for no limit
    bool wide = false;                      // compare: one wide table
    bool force = false;                     // trace: however long, onto a terminal
    int speed = 0;                          // sound: as the view's speeds, 0 for x1
};

// Empty when the arguments are good; otherwise what is wrong, for standard
// error and exit status 2.
std::string parse_arguments(int argc, const char* const* argv, lab_options& options);

// The routine of a menu name or code name, in any case ("Quicksort",
// "HEAP_SORT"); nullptr when there is none.
const algorithm_row* find_routine(const std::string& name);

// 16, 32, 64, ... up to the page, and the whole page.
std::vector<int> default_counts();

// --help: of the lab, or of one command.
std::string help_text(lab_command command);

// Every command, in the order --help lists them.
std::vector<lab_command> lab_commands();

}  // namespace ravelbox::lab
