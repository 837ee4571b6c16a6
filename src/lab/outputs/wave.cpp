#include "lab/outputs/wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ravelbox::lab {

namespace {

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

// The notes sounding when note i starts, itself among them.
int voices_at(const std::vector<sound_note>& notes, std::size_t i) {
    int voices = 1;
    for (std::size_t j = i;
         j-- > 0 && notes[j].onset_ms + sound_description.note_ms > notes[i].onset_ms;)
        ++voices;
    return voices;
}

void add_note(std::vector<float>& stereo, const sound_note& note, double peak, double pan) {
    // Equal power, as a StereoPannerNode places a mono voice.
    const double x = (pan + 1) / 2 * std::numbers::pi / 2;
    const double left = peak * std::cos(x), right = peak * std::sin(x);
    const auto first = static_cast<std::size_t>(std::ceil(note.onset_ms * wave_rate / 1000));
    const auto length = static_cast<std::size_t>(sound_description.note_ms * wave_rate / 1000);
    for (std::size_t k = 0; k < length && 2 * (first + k) + 1 < stereo.size(); ++k) {
        const double t = (double(first + k) / wave_rate) * 1000 - note.onset_ms;
        const double v = triangle(note.hz * t / 1000) * envelope(t);
        stereo[2 * (first + k)] += static_cast<float>(left * v);
        stereo[2 * (first + k) + 1] += static_cast<float>(right * v);
    }
}

void put_le(std::string& bytes, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) bytes += static_cast<char>(v >> (8 * k) & 0xFF);
}

}  // namespace

std::vector<float> render_notes(const std::vector<sound_note>& notes, int panels, double least_ms) {
    const sound_rules& s = sound_description;
    double end_ms = least_ms;
    for (const sound_note& n : notes) end_ms = std::max(end_ms, n.onset_ms + s.note_ms);
    const auto frames = static_cast<std::size_t>(std::ceil(end_ms * wave_rate / 1000)) + 1;
    std::vector<float> stereo(2 * frames, 0.0f);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int voices = voices_at(notes, i);
        if (voices > s.most_voices) continue;
        add_note(stereo, notes[i], s.level * s.volume / voices, pan_of(notes[i].panel, panels));
    }
    return stereo;
}

// A feed-forward compressor on the louder channel, its gain in dB by a soft
// knee, smoothed by the attack and the release.
void limit(std::vector<float>& stereo) {
    const sound_rules& s = sound_description;
    const double attack = std::exp(-1000.0 / (s.limit_attack_ms * wave_rate));
    const double release = std::exp(-1000.0 / (s.limit_release_ms * wave_rate));
    const double knee = s.limit_knee_db, slope = 1 / s.limit_ratio - 1;
    double cut_db = 0;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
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

std::string wave_bytes(const std::vector<float>& stereo) {
    const auto data = static_cast<std::uint32_t>(2 * stereo.size());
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
    bytes.reserve(bytes.size() + data);
    for (float v : stereo) {
        const auto sample =
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        put_le(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

std::string sound_wave(const std::vector<const held_run*>& runs, watch_pace pace,
                       const slow_motion_row& slow, int speed, const page_image& page, int count) {
    long long length = 0;
    for (const held_run* run : runs) length = std::max(length, finish_tick(*run, pace));
    std::vector<float> stereo = render_notes(
        sound_notes(runs, pace, slow, speed, page, count), static_cast<int>(runs.size()),
        double(length) * unit_ms(slow) / speed_factor_of(speed));
    limit(stereo);
    return wave_bytes(stereo);
}

}  // namespace ravelbox::lab
