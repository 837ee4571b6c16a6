// The line of a routine's code that made an operation on the lab's observed
// page (sorts/observed_view.h): where the call of a primitive stands, or a
// line that a routine in another language names itself.
#pragma once

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace ravelbox {

// A primitive's default argument is code_line(__builtin_LINE()): in a
// default argument the builtin names the line of the call, as
// std::source_location::current() does (which clang 14 lacks on this
// standard library).
struct code_line {
    int number = 0;

    code_line() = default;
    explicit constexpr code_line(int line) : number(line) {}
#if defined(__cpp_lib_source_location)
    // Implicit, so that a caller's own location passes as its line.
    constexpr code_line(std::source_location where) : number(static_cast<int>(where.line())) {}
#endif
};

}  // namespace ravelbox
