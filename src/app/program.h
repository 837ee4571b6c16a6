// The program: start-up, the main loop and the orderly exit, on whatever
// machine is installed.
#pragma once

namespace ravelbox {

// Runs until "EXIT"; every end goes through the machine's terminate.
[[noreturn]] void run_program(int argc, char** argv);

}  // namespace ravelbox
