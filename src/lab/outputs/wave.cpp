#include "lab/outputs/wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ravelbox::lab {

namespace {

constexpr std::size_t block_frames = 1 << 16;

// A triangle from 0, rising, as an OscillatorNode's starts.
float triangle(double phase) {
    const double p = phase - std::floor(phase);
    return static_cast<float>(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4);
}

// The envelope t ms into a note: up over the attack, down over the release.
double envelope(double t) {
    const sound_rules& s = sound_description;
    if (t < s.attack_ms) return t / s.attack_ms;
    if (t > s.note_ms - s.release_ms) return std::max(0.0, (s.note_ms - t) / s.release_ms);
    return 1;
}

// Each note's peak: the level over the notes sounding when it starts, itself
// among them; 0 for a note past the most voices.
std::vector<double> peaks_of(const std::vector<sound_note>& notes) {
    const sound_rules& s = sound_description;
    std::vector<double> peaks;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        int voices = 1;
        for (std::size_t j = i; j-- > 0 && notes[j].onset_ms + s.note_ms > notes[i].onset_ms;)
            ++voices;
        peaks.push_back(voices > s.most_voices ? 0 : s.level * s.volume / voices);
    }
    return peaks;
}

std::size_t first_frame(const sound_note& note) {
    return static_cast<std::size_t>(std::ceil(note.onset_ms * wave_rate / 1000));
}

constexpr std::size_t note_frames =
    static_cast<std::size_t>(sound_description.note_ms * wave_rate / 1000);

// The part of a note within frames [from, to) into the block that starts at `from`.
void add_note(std::vector<float>& block, std::size_t from, std::size_t to, const sound_note& note,
              double peak, double pan) {
    // Equal power, as a StereoPannerNode places a mono voice.
    const double x = (pan + 1) / 2 * std::numbers::pi / 2;
    const double left = peak * std::cos(x), right = peak * std::sin(x);
    const std::size_t first = first_frame(note);
    const std::size_t end = std::min(first + note_frames, to);
    for (std::size_t f = std::max(first, from); f < end; ++f) {
        const double t = (double(f) / wave_rate) * 1000 - note.onset_ms;
        const double v = triangle(note.hz * t / 1000) * envelope(t);
        block[2 * (f - from)] += static_cast<float>(left * v);
        block[2 * (f - from) + 1] += static_cast<float>(right * v);
    }
}

void put_le(std::string& bytes, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) bytes += static_cast<char>(v >> (8 * k) & 0xFF);
}

std::string header(std::size_t frames) {
    const auto data = static_cast<std::uint32_t>(4 * frames);
    std::string bytes = "RIFF";
    put_le(bytes, 36 + data, 4);
    bytes += "WAVEfmt ";
    put_le(bytes, 16, 4);
    put_le(bytes, 1, 2);  // PCM
    put_le(bytes, 2, 2);  // stereo
    put_le(bytes, wave_rate, 4);
    put_le(bytes, wave_rate * 4, 4);  // bytes a second
    put_le(bytes, 4, 2);              // bytes a frame
    put_le(bytes, 16, 2);
    bytes += "data";
    put_le(bytes, data, 4);
    return bytes;
}

}  // namespace

// A feed-forward compressor on the louder channel, its gain in dB by a soft
// knee, smoothed by the attack and the release.
void limiter::apply(float* stereo, std::size_t samples) {
    const sound_rules& s = sound_description;
    const double attack = std::exp(-1000.0 / (s.limit_attack_ms * wave_rate));
    const double release = std::exp(-1000.0 / (s.limit_release_ms * wave_rate));
    const double knee = s.limit_knee_db, slope = 1 / s.limit_ratio - 1;
    for (std::size_t i = 0; i + 1 < samples; i += 2) {
        const double peak = std::max(std::abs(stereo[i]), std::abs(stereo[i + 1]));
        const double over = (peak > 1e-9 ? 20 * std::log10(peak) : -180) - s.limit_db;
        double want = 0;
        if (2 * over > knee)
            want = slope * over;
        else if (2 * over > -knee)
            want = slope * (over + knee / 2) * (over + knee / 2) / (2 * knee);
        const double k = want < cut_db ? attack : release;
        cut_db = k * cut_db + (1 - k) * want;
        const auto gain = static_cast<float>(std::pow(10.0, cut_db / 20));
        stereo[i] *= gain;
        stereo[i + 1] *= gain;
    }
}

void write_wave(const std::vector<sound_note>& notes, int panels, double least_ms,
                const std::function<void(std::string_view)>& put) {
    double end_ms = least_ms;
    for (const sound_note& n : notes)
        end_ms = std::max(end_ms, n.onset_ms + sound_description.note_ms);
    const auto frames = static_cast<std::size_t>(std::ceil(end_ms * wave_rate / 1000)) + 1;
    put(header(frames));
    const std::vector<double> peaks = peaks_of(notes);
    limiter limit;
    std::vector<float> block;
    std::string bytes;
    std::size_t next = 0;  // the first note that may still sound
    for (std::size_t from = 0; from < frames; from += block_frames) {
        const std::size_t to = std::min(frames, from + block_frames);
        block.assign(2 * (to - from), 0.0f);
        while (next < notes.size() && first_frame(notes[next]) + note_frames <= from) ++next;
        for (std::size_t i = next; i < notes.size() && first_frame(notes[i]) < to; ++i)
            add_note(block, from, to, notes[i], peaks[i], pan_of(notes[i].panel, panels));
        limit.apply(block.data(), block.size());
        bytes.clear();
        for (float v : block) {
            const long sample = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767);
            put_le(bytes, static_cast<std::uint16_t>(sample), 2);
        }
        put(bytes);
    }
}

void sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                const slow_motion_row& slow, int speed, const page_image& page, int count,
                const std::function<void(std::string_view)>& put) {
    write_wave(sound_notes(runs, pace, slow, speed, page, count), static_cast<int>(runs.size()),
               race_ms(runs, pace, slow, speed), put);
}

std::string sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                       const slow_motion_row& slow, int speed, const page_image& page, int count) {
    std::string bytes;
    sound_wave(runs, pace, slow, speed, page, count,
               [&bytes](std::string_view part) { bytes += part; });
    return bytes;
}

}  // namespace ravelbox::lab
