/*
 * Passes each libFuzzer input to colour_depth_case, whose failed checks abort.
 */
#include "colour_depth_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelbox::fuzz::colour_depth_case(data, size);
    return 0;
}
