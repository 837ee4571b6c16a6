// The routines' indexes are signed 16-bit (the second speed rule in
// sorts/sort_contract.h); arithmetic on them is done in int and brought back
// with this.
#pragma once

#include <cstdint>

namespace ravelbox {

constexpr std::int16_t i16(int value) {
    return static_cast<std::int16_t>(value);
}

}  // namespace ravelbox
