#include "lab/view/sound_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "lab/run/counting.h"
#include "lab/run/run_log.h"

namespace ravelbox::lab {

key_range keys_of_page(sort_key key, const page_image& page, int count) {
    key_range range;
    for (int cell = 0; cell < count; ++cell) {
        const int k = key_in_cell(key, &page[2 * std::size_t(cell)]);
        range.low = cell == 0 ? k : std::min(range.low, k);
        range.high = cell == 0 ? k : std::max(range.high, k);
    }
    return range;
}

double pitch_hz(int key, key_range range) {
    const sound_rules& s = sound_description;
    const double span = range.high - range.low;
    const double at = span <= 0 ? 0.5 : std::clamp((key - range.low) / span, 0.0, 1.0);
    return s.low_hz * std::pow(s.high_hz / s.low_hz, at);
}

double pan_of(int k, int n) {
    if (n <= 1) return 0;
    return sound_description.pan_width * (2.0 * k / (n - 1) - 1.0);
}

namespace {

long long shown_at(const held_run& run, watch_pace pace, long long tick) {
    return tick <= 0 ? 0 : position_at(run, pace, {tick, 0});
}

// The tick that first shows operation n: the least with a position of n or more.
long long tick_of(const held_run& run, watch_pace pace, long long n) {
    long long low = 1, high = finish_tick(run, pace);
    while (low < high) {
        const long long mid = low + (high - low) / 2;
        if (shown_at(run, pace, mid) >= n)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// Operation j (0 up) of the m a tick shows.
double spread_ms(long long tick, long long j, long long m, int unit, int speed) {
    return (double(tick) + double(j) / double(m)) * unit / speed_factor(speed);
}

bool sounds(op_kind kind) {
    return kind == op_kind::compare || kind == op_kind::read || kind == op_kind::read_cell;
}

// The key an operation sounds: a comparison's first, a read cell's own.
int sounded_key(const operation& op, sort_key key) {
    if (op.kind == op_kind::compare) return op.value;
    const std::uint8_t cell[2] = {static_cast<std::uint8_t>(op.value),
                                  static_cast<std::uint8_t>(op.value_b)};
    return key_in_cell(key, cell);
}

// One panel's notes, its operations decoded once, in order.
void panel_notes(const held_run& run, int panel, watch_pace pace, int unit, int speed,
                 const page_image& start, int count, int look_ahead,
                 std::vector<sound_note>& notes) {
    const key_range range = keys_of_page(run.row().key, start, count);
    const std::string log = run.log();
    page_image page = start;
    log_cursor cursor;
    long long slot = -1;
    int looked = 0;
    bool found = false;
    const long long finish = finish_tick(run, pace);
    long long n = 0;
    for (long long tick = 1; tick <= finish; ++tick) {
        const long long before = n, shown = shown_at(run, pace, tick);
        for (; n < shown; ++n) {
            const operation op = take_operation(log, cursor, page, run.row().key).op;
            const double at = spread_ms(tick, n - before, shown - before, unit, speed);
            if (slot_of(at) != slot) slot = slot_of(at), looked = 0, found = false;
            if (found || ++looked > look_ahead || !sounds(op.kind)) continue;
            found = true;
            const int key = sounded_key(op, run.row().key);
            notes.push_back({panel, n + 1, at, key, pitch_hz(key, range)});
        }
    }
}

}  // namespace

double note_onset_ms(const held_run& run, watch_pace pace, int unit, int speed, long long n) {
    const long long tick = tick_of(run, pace, n);
    const long long before = shown_at(run, pace, tick - 1);
    return spread_ms(tick, n - 1 - before, shown_at(run, pace, tick) - before, unit, speed);
}

long long slot_of(double onset) {
    return static_cast<long long>(std::floor(onset * sound_description.notes_per_second / 1000.0));
}

double race_ms(const std::vector<const held_run*>& runs, watch_pace pace,
               const slow_motion_row& slow, int speed) {
    long long length = 0;
    for (const held_run* run : runs) length = std::max(length, finish_tick(*run, pace));
    return double(length) * unit_ms(slow) / speed_factor(speed);
}

std::vector<sound_note> sound_notes(const std::vector<const held_run*>& runs, watch_pace pace,
                                    const slow_motion_row& slow, int speed, const page_image& page,
                                    int count, int look_ahead) {
    std::vector<sound_note> notes;
    for (std::size_t k = 0; k < runs.size(); ++k)
        panel_notes(*runs[k], static_cast<int>(k), pace, unit_ms(slow), speed, page, count,
                    look_ahead, notes);
    std::stable_sort(notes.begin(), notes.end(), [](const sound_note& a, const sound_note& b) {
        return a.onset_ms < b.onset_ms || (a.onset_ms == b.onset_ms && a.panel < b.panel);
    });
    return notes;
}

}  // namespace ravelbox::lab
