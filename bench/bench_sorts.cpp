// Each sort routine on the first random page: on the screen buffer with
// step (0) at every checkpoint, as a run does it, against the same routine on
// a plain byte array with no checkpoints, the limit for that routine. Both are
// timed in the same iteration on the same page, so the ratio compares like
// with like. sort_watched/ does the same while the display device draws the
// screen buffer into a pseudo-terminal.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "bench_common.h"
#include "first_page.h"
#include "sorts/algorithm_table.h"
#include "watched_terminal.h"

namespace ravelbox::bench {
namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void sort_on_screen_and_bytes(benchmark::State& state, const algorithm_row& row, bool watched) {
    std::optional<watched_terminal> display;
    if (watched) display.emplace();
    const page_bytes& page = first_random_page();
    // Placed as the screen buffer is, at the same offset within a page of
    // memory, so that the two runs differ only in the code.
    alignas(4096) static std::array<std::uint8_t, 4096 + page_byte_count> memory{};
    std::uint8_t* const bytes =
        memory.data() + reinterpret_cast<std::uintptr_t>(screen_page()) % 4096;
    double screen_total = 0, plain_total = 0, screen_best = 1e9, plain_best = 1e9;
    for (auto _ : state) {
        load_screen_page(page);
        auto t0 = std::chrono::steady_clock::now();
        row.routine(screen_page(), page_cells, 0);
        double screen = seconds_since(t0);

        std::memcpy(bytes, page.data(), page.size());
        benchmark::ClobberMemory();
        t0 = std::chrono::steady_clock::now();
        row.plain(bytes, page_cells);
        benchmark::ClobberMemory();
        double plain = seconds_since(t0);

        state.SetIterationTime(screen);
        screen_total += screen;
        plain_total += plain;
        screen_best = std::min(screen_best, screen);
        plain_best = std::min(plain_best, plain);
    }
    state.counters["screen_us"] =
        benchmark::Counter(screen_total * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["plain_us"] =
        benchmark::Counter(plain_total * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plain_total > 0 ? screen_total / plain_total : 0.0;
    // The fastest of the runs: on a shared machine the other processes only
    // ever add time, so the best runs compare the routines' own costs.
    state.counters["screen_best_us"] = screen_best * 1e6;
    state.counters["plain_best_us"] = plain_best * 1e6;
    state.counters["best_ratio"] = plain_best > 0 ? screen_best / plain_best : 0.0;
    if (display)  // what the display sent meanwhile: proof that it drew
        state.counters["drawn_bytes"] = benchmark::Counter(
            static_cast<double>(display->bytes_drawn()), benchmark::Counter::kAvgIterations);
}

// A fixed count of runs: the page is put back before each one, which costs
// more than the quickest routines, so a time-based count would take minutes.
const bool registered = [] {
    for (bool watched : {false, true})
        for (const algorithm_row& row : algorithm_table)
            benchmark::RegisterBenchmark(
                (std::string(watched ? "sort_watched/" : "sort/") + row.code_name).c_str(),
                sort_on_screen_and_bytes, row, watched)
                ->UseManualTime()
                ->Iterations(quick_mode() ? 2 : 400)
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
