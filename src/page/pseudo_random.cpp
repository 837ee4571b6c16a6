#include "page/pseudo_random.h"

namespace ravelbox {

namespace {
std::uint32_t random_state = 1;
}  // namespace

int draw_random() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>(random_state >> 16 & 0x7FFF);
}

void reset_random() {
    random_state = 1;
}

}  // namespace ravelbox
