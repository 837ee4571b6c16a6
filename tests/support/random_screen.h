// A screen image of random cells, the same for the same generator state: the
// worst case for the frame encoder, where every cell differs in both bytes.
#pragma once

#include <cstdint>
#include <random>

#include "terminal/frame_encoder.h"

namespace ravelbox {

inline screen_image random_image(std::mt19937& rng) {
    screen_image image;
    std::uniform_int_distribution<int> byte(0, 255);
    for (text_cell& cell : image)
        cell = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
    return image;
}

}  // namespace ravelbox
