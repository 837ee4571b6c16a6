// The sound of a run as a WAV file: the notes of lab/view/sound_model.h
// rendered as the lesson page's Web Audio plays them (web/sound.js): each a
// voice with its attack and release, its peak the level over the notes
// sounding at its onset, panned by its panel, the whole through a limiter.
// 16-bit PCM, stereo, 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab/view/sound_model.h"

namespace ravelbox::lab {

constexpr int wave_rate = 44100;

// Left and right, sample by sample, before the limiter; `panels` places
// them in stereo, and the sound lasts at least `least_ms`.
std::vector<float> render_notes(const std::vector<sound_note>& notes, int panels, double least_ms);

// The limiter, in place: the page's DynamicsCompressor as the description sets it.
void limit(std::vector<float>& stereo);

// The WAV file's bytes: its header and the samples as 16-bit PCM.
std::string wave_bytes(const std::vector<float>& stereo);

// The runs' notes at `speed` rendered, limited and as a WAV file, as long as
// the race at the least.
std::string sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                       const slow_motion_row& slow, int speed, const page_image& page, int count);

}  // namespace ravelbox::lab
