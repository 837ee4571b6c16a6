#include "lab/run/counting.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "lab/run/user_routine.h"

namespace ravelbox::lab {

namespace {

// Counts and keeps nothing; breaks from checkpoint break_at on.
struct counting_sink {
    static constexpr bool keeps_lines = false;
    long long break_at;

    std::uint16_t take(const operation& op, const run_counter& c) const {
        return op.kind == op_kind::checkpoint && break_at != 0 && c.counts.checkpoints >= break_at
                   ? 1
                   : 0;
    }
};

}  // namespace

run_counts count_run(const algorithm_row& row, const page_image& page, int count,
                     long long break_at) {
    page_image bytes = page;
    counting_sink sink{break_at};
    run_recorder<counting_sink> recorder(sink);
    run_observed(row, observed_view{bytes.data(), &recorder}, static_cast<std::int16_t>(count), 0);
    recorder.counter.counts.in_order = in_order(row.key, bytes.data(), count);
    return recorder.counter.counts;
}

bool in_order(sort_key key, const std::uint8_t* bytes, int count) {
    for (int i = 1; i < count; ++i)
        if (key_in_cell(key, bytes + 2 * i) < key_in_cell(key, bytes + 2 * (i - 1))) return false;
    return true;
}

double slowed_seconds(long long checkpoints, const slow_motion_row& slow) {
    return static_cast<double>(checkpoints) * slow.factor / 1000.0;
}

plain_times plain_time_us(const algorithm_row& row, const page_image& page, int count) {
    using clock = std::chrono::steady_clock;
    // Enough runs for a steady median, fewer for the slow routines.
    constexpr int least_runs = 7;
    constexpr int most_runs = 101;
    constexpr auto enough = std::chrono::milliseconds(15);
    // A routine file has no plain twin: Lua's own pace is no figure of the routine.
    if (row.plain == nullptr) return {};
    std::vector<double> times;
    page_image bytes = page;
    // One run untimed: the first pays for cold caches and is no figure of the routine.
    row.plain(bytes.data(), static_cast<std::int16_t>(count));
    const auto begin = clock::now();
    while (times.size() < least_runs ||
           (times.size() < most_runs && clock::now() - begin < enough)) {
        bytes = page;
        const auto t0 = clock::now();
        row.plain(bytes.data(), static_cast<std::int16_t>(count));
        const auto t1 = clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back(), static_cast<int>(times.size())};
}

}  // namespace ravelbox::lab
