/*
 * Each draw advances one shared 32-bit state, which the other functions reset, read or replace.
 */
#include "page/pseudo_random.h"

namespace ravelbox {

namespace {
std::uint32_t state = 1;
}  // namespace

int draw_random() {
    state = state * 214013u + 2531011u;
    // From state 1 the step gives 2745024, so the first draw is 41.
    return static_cast<int>(state >> 16 & 0x7FFF);
}

void reset_random() {
    state = 1;
}

std::uint32_t random_state() {
    return state;
}

void set_random_state(std::uint32_t to) {
    state = to;
}

}  // namespace ravelbox
