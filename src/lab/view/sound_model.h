// The sound of a lesson view, described once: which operations sound, the
// pitch of a key, the voice, a note's length and envelope, how many notes a
// second a panel may sound, the level and the limiter, each panel's place in
// stereo. The lesson page receives the rules as data (lab/outputs/
// lesson_page.cpp) and its player (web/sound.js) plays them with Web Audio;
// `ravelbox-lab sound` writes the same notes as a WAV (lab/outputs/wave.h).
//
// The notes follow the race clock (lab/view/watch_model.h): the operations a
// tick shows sound while it is shown, spread evenly over its span, so that a
// tick's first operation sounds the moment it appears. A comparison sounds
// its first key (one operation, one note: the cap then counts operations),
// a read the key of the cell read. Each panel sounds at most one note in
// each slot of 1 / notes_per_second seconds: the first comparison or read
// among the first look_ahead operations whose onsets fall in the slot, so
// that at any speed the notes kept are spread evenly and finding them costs
// a few operations, not all of them.
#pragma once

#include <vector>

#include "lab/run/held_run.h"
#include "lab/view/watch_model.h"

namespace ravelbox::lab {

struct sound_rules {
    double low_hz;            // the lowest key on the page
    double high_hz;           // the highest; pitch is linear in between (Hz exponential)
    const char* voice;        // an OscillatorNode's type
    double note_ms;           // a note from its onset to silence
    double attack_ms;         // from silence to its peak, linear
    double release_ms;        // from its peak back to silence, linear, at its end
    int notes_per_second;     // a panel's most
    int look_ahead;           // operations of a slot looked at for its note
    int most_voices;          // notes sounding at once, over all panels
    double level;             // a note's peak alone, before the volume
    double volume;            // the page's volume at start, and the WAV's
    double pan_width;         // the outer panels' pans, -width and +width
    double limit_db;          // the limiter's threshold
    double limit_knee_db;     // its soft knee
    double limit_ratio;       // its ratio above the knee
    double limit_attack_ms;   // how fast it comes down
    double limit_release_ms;  // how fast it lets go
    const char* key;          // the page's key that mutes and unmutes
};

// A note lasts less than a slot, so that a panel never sounds more than two
// at once, and four panels never more than most_voices.
inline constexpr sound_rules sound_description = {
    120.0, 1300.0, "triangle", 60.0, 5.0, 25.0, 16,  16,    8,
    0.5,   0.6,    0.8,        -6.0, 6.0, 12.0, 3.0, 100.0, "m",
};
static_assert(sound_description.note_ms * sound_description.notes_per_second <= 1000.0,
              "a note within its slot");
static_assert(sound_description.most_voices >= 2 * 4, "two notes a panel, four panels");

// The lowest and highest key a run's routine sees on its page's cells.
struct key_range {
    int low = 0;
    int high = 0;
};
key_range keys_of_page(sort_key key, const page_image& page, int count);

// A key's pitch over the range: low_hz at the lowest, high_hz at the
// highest; the middle where the page has one key only.
double pitch_hz(int key, key_range range);

// Panel k of n from left to right, -1 to 1; the middle alone.
double pan_of(int k, int n);

struct sound_note {
    int panel = 0;
    long long operation = 0;  // the operations done with it, 1 for the first
    double onset_ms = 0;      // from the race's start, at the speed played
    int key = 0;
    double hz = 0;
};

// When the operation numbered n (1 up) of a run is heard, at `speed`, at a
// unit of `unit` ms: the tick that shows it, spread over its span.
double note_onset_ms(const held_run& run, watch_pace pace, int unit, int speed, long long n);
// The slot of an onset: onset * notes_per_second / 1000, rounded down.
long long slot_of(double onset_ms);

// The race from start to end at `speed`, in ms.
double race_ms(const std::vector<const held_run*>& runs, watch_pace pace,
               const slow_motion_row& slow, int speed);

// Every note of the runs, by onset (and panel, for notes at once); a test
// may look at fewer operations of a slot than the description does.
std::vector<sound_note> sound_notes(const std::vector<const held_run*>& runs, watch_pace pace,
                                    const slow_motion_row& slow, int speed, const page_image& page,
                                    int count, int look_ahead = sound_description.look_ahead);

}  // namespace ravelbox::lab
