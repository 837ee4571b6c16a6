// A user's own routine: a Lua file run in a sandbox on the lab's observed
// page, so that its reads, comparisons, stores, exchanges and checkpoints are
// the very operations the fourteen's are, counted and recorded by the same
// observer. Each file loaded gets an algorithm row of its own, owned by the
// command's set, so that the rest of the lab names it as it names the
// fourteen: by its row. Only user_routine_lua.cpp knows Lua.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "lab/run/lab_page.h"
#include "sorts/algorithm_table.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {

// What a routine file may take.
struct sandbox_limits {
    std::size_t memory_bytes = std::size_t{256} << 20;
    long long instructions = 1000LL * 1000 * 1000;
};

// A routine file, loaded: its text (read once, so that every run runs the
// same), its row, and what the row's texts point into.
struct user_routine {
    std::string path;
    std::string source;
    std::string name;
    std::string code_name;  // the file's name: never one of the fourteen's
    std::string help;
    sort_key key = sort_key::character;
    sandbox_limits limits;
    // Its print speaks in the first run only, whichever run of the command
    // that is: a routine runs many times over (growth, a race) and says it once.
    mutable bool spoken = false;
};

// The row comes first, so that the row the lab holds leads back to its
// routine (a standard-layout struct and its first member share an address).
struct user_row {
    algorithm_row row;
    const user_routine* routine;
};

// A routine file that fails in a run: its one line ("my_sort.lua:12: ...").
class user_routine_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The routine files of one command, each once, in the order named.
class user_routine_set {
  public:
    explicit user_routine_set(sandbox_limits limits = {}) : limits_(limits) {}

    // The row of the file at `path`, loaded (read, compiled, its top level
    // run for `name`, `key` and `sort`) the first time it is named; nullptr
    // with the one line that says why when it cannot be.
    const algorithm_row* add(const std::string& path, std::string& wrong);

    // Each routine run once on the page's first `count` cells: empty when
    // every one runs to its end, else the first one's error.
    std::string check(const page_image& page, int count) const;

    bool empty() const { return routines_.empty(); }

  private:
    sandbox_limits limits_;
    std::deque<user_routine> routines_;
    std::deque<user_row> rows_;
};

// Whether this lab was built with Lua, and what it says when it was not.
bool lua_built_in();
std::string without_lua(const std::string& path);

// The one place the lab runs a row on the observed page: the fourteen's own
// template, or a routine file's Lua. A routine file's error is thrown as
// user_routine_error.
void run_observed(const algorithm_row& row, observed_view page, std::int16_t count,
                  std::int16_t slow);

// The routine file behind a row; nullptr for the fourteen.
const user_routine* routine_file_of(const algorithm_row& row);

// Runs a routine file's text on the observed page (the sandbox's one way
// in, for the lab and the fuzzer): empty when it ran to its end, else its
// one line. `chatty`: print writes to standard error (else nowhere).
std::string run_routine_text(const user_routine& routine, observed_view page, int count,
                             bool chatty);

// Runs the file's top level alone: takes `name` (when it gives one) and
// `key`, and checks that `sort` is a function. Empty when all is well.
std::string inspect_routine(user_routine& routine);

// `ravelbox-lab new-routine`: a routine file that runs as it stands.
extern const char* const routine_template;

}  // namespace ravelbox::lab
