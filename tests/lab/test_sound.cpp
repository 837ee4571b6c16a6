// The sound's description and its WAV: which notes a run sounds, when and
// how high, the cap of notes a second, and the file that sounds them there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "lab/outputs/wave.h"
#include "lab/view/sound_model.h"
#include "support/first_page.h"

namespace ravelbox::lab {
namespace {

// A WAV file read back: its format fields and the left channel.
struct wave_read {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<double> left;
};

int little(const std::string& bytes, std::size_t at, int n) {
    int v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    return v;
}

wave_read read_wave(const std::string& bytes) {
    wave_read w;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little(bytes, 4, 4), static_cast<int>(bytes.size()) - 8);
    w.format = little(bytes, 20, 2);
    w.channels = little(bytes, 22, 2);
    w.rate = little(bytes, 24, 4);
    w.bits = little(bytes, 34, 2);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const std::size_t data = static_cast<std::size_t>(little(bytes, 40, 4));
    EXPECT_EQ(data + 44, bytes.size());
    for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4)
        w.left.push_back(static_cast<std::int16_t>(little(bytes, at, 2)) / 32767.0);
    return w;
}

// The first sample that sounds at or after `from`, in ms.
double onset_in(const wave_read& w, double from_ms) {
    for (auto i = static_cast<std::size_t>(from_ms * w.rate / 1000); i < w.left.size(); ++i)
        if (w.left[i] != 0) return 1000.0 * static_cast<double>(i) / w.rate;
    return -1;
}

// The pitch over a note's steady part: whole periods between its first and
// last rising zero crossings, each placed between its two samples.
double pitch_in(const wave_read& w, double from_ms, double to_ms) {
    double first = -1, last = -1;
    int periods = -1;
    const auto end = static_cast<std::size_t>(to_ms * w.rate / 1000);
    for (auto i = static_cast<std::size_t>(from_ms * w.rate / 1000); i + 1 < end; ++i) {
        if (!(w.left[i] < 0 && w.left[i + 1] >= 0)) continue;
        const double at = static_cast<double>(i) + w.left[i] / (w.left[i] - w.left[i + 1]);
        if (first < 0) first = at;
        last = at;
        ++periods;
    }
    return periods < 1 ? 0 : periods * w.rate / (last - first);
}

double loudest(const wave_read& w, double from_ms, double to_ms) {
    double most = 0;
    for (auto i = static_cast<std::size_t>(from_ms * w.rate / 1000);
         i < static_cast<std::size_t>(to_ms * w.rate / 1000); ++i)
        most = std::max(most, std::abs(w.left[i]));
    return most;
}

struct sound_run {
    held_run run;
    page_image page;
    int count;
};

std::vector<sound_note> notes_of(const sound_run& r, watch_pace pace, const char* slow, int speed) {
    return sound_notes({&r.run}, pace, *find_slow_motion(slow), speed, r.page, r.count);
}

// Heapsort on 16 cells, an operation each 256 ms (slow 32, x1/16): each
// note alone, so that the file shows where and how high each one is.
TEST(sound, the_wave_sounds_each_note_of_the_list_at_its_onset_and_pitch) {
    const sound_run r{held_run(*find_algorithm("heapsort"), first_page(), 16), first_page(), 16};
    const std::vector<sound_note> notes = notes_of(r, watch_pace::operations, "32", -4);
    const wave_read w = read_wave(
        sound_wave({&r.run}, watch_pace::operations, *find_slow_motion("32"), -4, r.page, 16));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 16);
    ASSERT_GE(notes.size(), 6u);
    // Pinned: the run's second operation (a read of '.') sounds first, key
    // 46 of the range 4 to 113 on these cells, 512 ms in (two operations of
    // 256 ms).
    EXPECT_EQ(notes[0].operation, 2);
    EXPECT_EQ(notes[0].key, 46);
    EXPECT_DOUBLE_EQ(notes[0].onset_ms, 512.0);
    EXPECT_NEAR(notes[0].hz, 300.536, 0.001);
    double from = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const sound_note& n = notes[i];
        SCOPED_TRACE("note " + std::to_string(i));
        // Within a few samples: the attack's first are below the least step.
        EXPECT_NEAR(onset_in(w, from), n.onset_ms, 0.2);
        const double steady = n.onset_ms + sound_description.attack_ms;
        EXPECT_NEAR(pitch_in(w, steady,
                             n.onset_ms + sound_description.note_ms - sound_description.release_ms),
                    n.hz, n.hz * 0.01);
        // No click: the note's first and last millisecond stay far below its middle.
        EXPECT_LT(loudest(w, n.onset_ms, n.onset_ms + 1), loudest(w, steady, steady + 20) / 4);
        EXPECT_LT(loudest(w, n.onset_ms + sound_description.note_ms - 1,
                          n.onset_ms + sound_description.note_ms),
                  loudest(w, steady, steady + 20) / 4);
        // Silence after a note: nothing sounds until the next one starts.
        from = n.onset_ms + sound_description.note_ms + 0.1;
    }
}

TEST(sound, a_key_sounds_from_120_hz_at_the_lowest_to_1300_at_the_highest) {
    const key_range range = keys_of_page(sort_key::character, first_page(), 16);
    // ")#>♦alV.R►Iqq;ik": the diamond 4 to 'q' 113.
    EXPECT_EQ(range.low, 4);
    EXPECT_EQ(range.high, 113);
    struct pitch_case {
        int key;
        double hz;
    };
    // clang-format off
    const pitch_case cases[] = {
        {4,    120.0},
        {113,  1300.0},
        {58,   120.0 * std::pow(1300.0 / 120, 54.0 / 109)},  // half way in keys
        {-100, 120.0},   // no key below the page's: held at its ends
        {127,  1300.0},
    };
    // clang-format on
    for (const pitch_case& c : cases) EXPECT_NEAR(pitch_hz(c.key, range), c.hz, 1e-9) << c.key;
    EXPECT_NEAR(pitch_hz(5, {5, 5}), std::sqrt(120.0 * 1300.0), 1e-9);
}

// Played fast, a panel sounds at most one note a slot, and one in nearly
// every slot: the notes kept are spread evenly. Played slowly, every
// comparison and read sounds.
TEST(sound, a_panel_sounds_at_most_one_note_a_slot_and_drops_the_rest_evenly) {
    const page_image page = first_page();
    const sound_run r{held_run(*find_algorithm("heapsort"), page, page_cells), page, page_cells};
    const std::vector<sound_note> fast = notes_of(r, watch_pace::operations, "2", 2);
    ASSERT_GT(fast.size(), 100u);
    const long long slots = slot_of(fast.back().onset_ms) - slot_of(fast.front().onset_ms) + 1;
    for (std::size_t i = 1; i < fast.size(); ++i)
        ASSERT_LT(slot_of(fast[i - 1].onset_ms), slot_of(fast[i].onset_ms)) << i;
    EXPECT_GT(static_cast<double>(fast.size()), 0.95 * static_cast<double>(slots));

    const sound_run small{held_run(*find_algorithm("heapsort"), page, 16), page, 16};
    const std::vector<sound_note> slow = notes_of(small, watch_pace::operations, "32", -4);
    const run_counts& n = small.run.final_counts();
    EXPECT_EQ(static_cast<long long>(slow.size()), n.comparisons + n.reads - 2 * n.exchanges);
}

// A loud sound is brought down to the threshold and a little over, after
// the attack; a quiet one passes as it is.
// A slot's note is the first comparison or read among its first look_ahead
// operations: the operations before it in its slot make no sound.
TEST(sound, a_slots_note_is_the_first_that_sounds_among_its_first_operations) {
    const page_image page = first_page();
    const held_run run(*find_algorithm("shuttle sort"), page, 400);
    run_state state;
    for (int look_ahead : {1, 2, sound_description.look_ahead}) {
        SCOPED_TRACE("look_ahead " + std::to_string(look_ahead));
        const std::vector<sound_note> notes = sound_notes(
            {&run}, watch_pace::operations, *find_slow_motion("2"), 4, page, 400, look_ahead);
        ASSERT_GT(notes.size(), 20u);
        for (const sound_note& note : notes) {
            const auto slot_at = [&](long long n) {
                return slot_of(note_onset_ms(run, watch_pace::operations, 1, 4, n));
            };
            long long opener = note.operation;
            while (opener > 1 && slot_at(opener - 1) == slot_at(note.operation)) --opener;
            ASSERT_LT(note.operation - opener, look_ahead) << note.operation;
            for (long long n = opener; n < note.operation; ++n) {
                run.state_at(n, state);
                EXPECT_GT(state.last.kind, op_kind::read_cell) << n;
                EXPECT_NE(state.last.kind, op_kind::compare) << n;
            }
        }
    }
}

TEST(sound, the_limiter_holds_a_loud_sound_near_its_threshold_and_leaves_a_quiet_one) {
    struct level_case {
        double in;
        double most_out, least_out;
    };
    const double threshold = std::pow(10.0, sound_description.limit_db / 20);
    const level_case cases[] = {
        {0.95, threshold * 1.15, threshold * 0.85},
        {0.1,  0.1 * 1.0001,     0.1 * 0.9999    },
    };
    for (const level_case& c : cases) {
        std::vector<float> stereo(2 * wave_rate / 5);  // 200 ms of a 441 Hz sine
        for (std::size_t i = 0; i < stereo.size(); ++i)
            stereo[i] = static_cast<float>(c.in * std::sin(2 * std::numbers::pi * 441.0 *
                                                           static_cast<double>(i / 2) / wave_rate));
        limiter limit;
        limit.apply(stereo.data(), stereo.size());
        double most = 0;
        for (std::size_t i = stereo.size() / 2; i < stereo.size(); ++i)
            most = std::max(most, static_cast<double>(std::abs(stereo[i])));
        EXPECT_LT(most, c.most_out) << c.in;
        EXPECT_GT(most, c.least_out) << c.in;
    }
}

TEST(sound, each_panel_has_its_place_from_left_to_right) {
    EXPECT_EQ(pan_of(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(pan_of(0, 2), -0.8);
    EXPECT_DOUBLE_EQ(pan_of(1, 2), 0.8);
    EXPECT_DOUBLE_EQ(pan_of(1, 3), 0.0);
    EXPECT_NEAR(pan_of(1, 4), -0.8 / 3, 1e-12);
}

}  // namespace
}  // namespace ravelbox::lab
