// The sort routines keep their indexes in signed 16-bit variables, as the
// routines were written for a 16-bit machine; arithmetic on them is done in
// int and brought back with these.
#pragma once

#include <cstdint>

namespace ravelbox {

constexpr std::int16_t i16(int value) {
    return static_cast<std::int16_t>(value);
}
// Byte offset of a cell's character byte, as swap_chars takes it.
constexpr std::uint16_t char_offset(int cell) {
    return static_cast<std::uint16_t>(2 * cell);
}

}  // namespace ravelbox
