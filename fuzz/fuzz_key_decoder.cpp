/*
 * Feeds libFuzzer's bytes to key_decoder_case and returns 0 afterwards.
 */
#include "key_decoder_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelbox::fuzz::key_decoder_case(data, size);
    return 0;
}
