// ravelbox-lab: the program's sort routines, the very code the
// program runs, counted (compare, growth), traced and recorded.
#pragma once

namespace ravelbox::lab {

// The whole tool; returns the exit status: 0 done, 1 a file could not be
// read or written, 2 a bad command line.
int run_lab(int argc, const char* const* argv);

}  // namespace ravelbox::lab
