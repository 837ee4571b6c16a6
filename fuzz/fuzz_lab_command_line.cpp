/*
 * Runs lab_command_line_case once for each input libFuzzer supplies.
 */
#include "lab_command_line_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelbox::fuzz::lab_command_line_case(data, size);
    return 0;
}
