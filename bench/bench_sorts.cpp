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
#include "sorts/sorts.h"
#include "watched_terminal.h"

namespace ravelbox::bench {
namespace {

using plain_routine = void (*)(std::uint8_t* page, std::int16_t count);

struct routine_row {
    const char* name;
    sort_routine on_screen;
    plain_routine on_bytes;
};

// clang-format off
constexpr routine_row routines[] = {
    {"radix_exchange",        radix_exchange,        radix_exchange_plain},
    {"quicksort",             quicksort,             quicksort_plain},
    {"quicker_quicksort",     quicker_quicksort,     quicker_quicksort_plain},
    {"median_of_3_quicksort", median_of_3_quicksort, median_of_3_quicksort_plain},
    {"singleton_sort",        singleton_sort,        singleton_sort_plain},
    {"heap_sort",             heap_sort,             heap_sort_plain},
    {"treesort_3",            treesort_3,            treesort_3_plain},
    {"shell_sort_1",          shell_sort_1,          shell_sort_1_plain},
    {"shell_sort_2",          shell_sort_2,          shell_sort_2_plain},
    {"simple_sifting",        simple_sifting,        simple_sifting_plain},
    {"straight_insertion",    straight_insertion,    straight_insertion_plain},
    {"shuttle_sort",          shuttle_sort,          shuttle_sort_plain},
    {"bubble_sort",           bubble_sort,           bubble_sort_plain},
    {"your_sort",             your_sort,             your_sort_plain},
};
// clang-format on

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void sort_on_screen_and_bytes(benchmark::State& state, const routine_row& row, bool watched) {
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
        row.on_screen(screen_page(), page_cells, 0);
        double screen = seconds_since(t0);

        std::memcpy(bytes, page.data(), page.size());
        benchmark::ClobberMemory();
        t0 = std::chrono::steady_clock::now();
        row.on_bytes(bytes, page_cells);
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
        for (const routine_row& row : routines)
            benchmark::RegisterBenchmark(
                (std::string(watched ? "sort_watched/" : "sort/") + row.name).c_str(),
                sort_on_screen_and_bytes, row, watched)
                ->UseManualTime()
                ->Iterations(quick_mode() ? 2 : 400)
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
