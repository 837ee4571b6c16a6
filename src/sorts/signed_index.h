// The sort routines keep their indexes in signed 16-bit variables, as the
// routines were written for a 16-bit machine; arithmetic on them is done in
// int and brought back with this.
#pragma once

#include <cstdint>

namespace ravelbox {

constexpr std::int16_t i16(int value) {
    return static_cast<std::int16_t>(value);
}

}  // namespace ravelbox
