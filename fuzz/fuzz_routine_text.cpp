#include "routine_text_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ravelbox::fuzz::routine_text_case(data, size);
    return 0;
}
