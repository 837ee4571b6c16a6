/*
 * Runs sorts on a headless machine and uses its delay callback as a probe, either to copy the
 * screen at intervals or to count steps. Both functions load the same first random page, so their
 * results can be repeated.
 */
#include "recorded_runs.h"

#include "first_page.h"
#include "sorts/algorithm_table.h"
#include "sorts/tick_break.h"
#include "support/headless.h"

namespace ravelbox::bench {
namespace {

screen_bytes snapshot() {
    screen_bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = peek_video(static_cast<int>(i));
    return bytes;
}

}  // namespace

// With slow factor 1 every checkpoint reaches the machine's delay, which the
// headless machine hands to on_delay without waiting: a bubble sort's
// checkpoint follows each exchange.
std::vector<screen_bytes> record_bubble_sort(long exchanges_per_frame, std::size_t max_frames) {
    const page_bytes& page = first_random_page();
    headless_machine machine;
    load_screen_page(page);
    std::vector<screen_bytes> frames{snapshot()};
    long exchanges = 0;
    machine.on_delay = [&](int) {
        // With 100 exchanges per frame, frames follow exchanges 100, 200 and so on.
        if (++exchanges % exchanges_per_frame == 0 && frames.size() < max_frames)
            frames.push_back(snapshot());
        // Asks the sort to stop once enough frames are held.
        if (frames.size() >= max_frames) break_flag.store(1, std::memory_order_relaxed);
    };
    find_algorithm("bubble_sort")->routine(screen_page(), page_cells, 1);
    // Keeps the final screen when the last exchanges did not fill an interval.
    if (frames.size() < max_frames && frames.back() != snapshot()) frames.push_back(snapshot());
    // The flag is shared, so it must not stay set for the next sort.
    break_flag.store(0, std::memory_order_relaxed);
    return frames;
}

long step_calls_on_first_page(sort_routine routine) {
    const page_bytes& page = first_random_page();
    headless_machine machine;
    load_screen_page(page);
    long calls = 0;
    machine.on_delay = [&](int) { ++calls; };
    routine(screen_page(), page_cells, 1);
    return calls;
}

}  // namespace ravelbox::bench
