// A routine's source text, shown beside its run with the line of each
// operation lit. The fourteen's headers are built into the lab (CMake writes
// src/sorts/<code_name>.h into a source file of the build); a routine that
// is not one of them, such as a user's own file, carries its text itself.
#pragma once

#include <cstddef>
#include <string_view>

#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

struct embedded_source {
    const char* code_name;
    const char* file;  // from the top of the source tree
    const char* text;
};
extern const embedded_source embedded_sources[];
extern const std::size_t embedded_source_count;

struct routine_source {
    std::string_view file;
    std::string_view text;  // empty when none is known
};

// The routine's own text where it carries one, else the built-in header
// named by its code name.
routine_source source_of(const algorithm_row& row);

// Line `line` (from 1) of a text, without its line end; empty past the end.
std::string_view line_of(std::string_view text, int line);

}  // namespace ravelbox::lab
