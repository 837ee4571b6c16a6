// The sound of a run as a WAV file: the notes of lab/view/sound_model.h
// rendered as the lesson page's Web Audio plays them (web/sound.js): each a
// voice with its attack and release, its peak the level over the notes
// sounding at its onset, panned by its panel, the whole through a limiter.
// 16-bit PCM, stereo, 44.1 kHz, made a block at a time, so that an hour of
// sound needs no more memory than a second of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/view/sound_model.h"

namespace ravelbox::lab {

constexpr int wave_rate = 44100;
// A WAV file counts its bytes in 32 bits: about 6 h 45 min of sound, a
// second kept for the last notes past the race's end.
constexpr double wave_most_ms = (4294967295.0 - 44) / 4 / wave_rate * 1000 - 1000;

// The limiter: the page's DynamicsCompressor as the description sets it,
// on samples left and right in turn, its gain carried from block to block.
struct limiter {
    double cut_db = 0;
    void apply(float* stereo, std::size_t samples);
};

// The notes, `panels` placed in stereo, lasting `least_ms` at the least, as
// a WAV file's bytes, handed to `put` a block at a time, header first.
void write_wave(const std::vector<sound_note>& notes, int panels, double least_ms,
                const std::function<void(std::string_view)>& put);

// The runs' notes at `speed` as a WAV file, as long as the race at the least.
void sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                const slow_motion_row& slow, int speed, const page_image& page, int count,
                const std::function<void(std::string_view)>& put);
std::string sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                       const slow_motion_row& slow, int speed, const page_image& page, int count);

}  // namespace ravelbox::lab
