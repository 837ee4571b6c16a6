// The few arguments that are answered on standard output instead of starting
// the program: --help (or -h) and --version. Every other argument only skips
// the title.
#pragma once

namespace ravelbox {

// Prints the usage or the version and ends the program with exit code 0 when
// the first argument asks for one; returns otherwise.
void answer_command_line(int argc, char** argv);

// What --help and --version print.
extern const char usage_text[];
extern const char version_text[];

}  // namespace ravelbox
