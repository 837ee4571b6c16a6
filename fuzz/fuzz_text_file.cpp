/*
 * Connects libFuzzer to text_file_case, one call per input.
 */
#include "text_file_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelbox::fuzz::text_file_case(data, size);
    return 0;
}
