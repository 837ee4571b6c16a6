// Each sort routine on the first sixteen random pages, one page an iteration
// in turn: on the screen buffer with step (0) at every checkpoint, as a run
// does it, against the same routine on a plain byte array with no
// checkpoints, the reference it is held close to. The two runs take turns in
// every iteration, each going first in every other one, on the same page, and
// the figures are the medians of each and their ratio. One page sorted 400
// times over would let the branch predictor learn its comparisons, unevenly
// between the two runs that share it (heap sort 58 to 70 us on one page,
// 111 to 115 us over sixteen).
// sort_watched/ does the same while the display device draws the screen
// buffer into a pseudo-terminal. Both routines start a 64-byte line of their
// own in every binary (CMakeLists.txt), so what is measured here is what the
// program runs; the spread over placements is tools/sort_placements.py's.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_common.h"
#include "first_page.h"
#include "sorts/algorithm_table.h"
#include "support/watched_terminal.h"

namespace ravelbox::bench {
namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void sort_on_screen_and_bytes(benchmark::State& state, const algorithm_row& row, bool watched) {
    std::optional<watched_terminal> display;
    if (watched) display.emplace();
    const auto& pages = first_random_pages();
    // Placed as the screen buffer is, at the same offset within a page of
    // memory, so that the two runs differ only in the code.
    alignas(4096) static std::array<std::uint8_t, 4096 + page_byte_count> memory{};
    std::uint8_t* const bytes =
        memory.data() + reinterpret_cast<std::uintptr_t>(screen_page()) % 4096;
    auto on_screen = [&](const page_bytes& page) {
        load_screen_page(page);
        auto t0 = std::chrono::steady_clock::now();
        row.routine(screen_page(), page_cells, 0);
        return seconds_since(t0);
    };
    auto on_bytes = [&](const page_bytes& page) {
        std::memcpy(bytes, page.data(), page.size());
        benchmark::ClobberMemory();
        auto t0 = std::chrono::steady_clock::now();
        row.plain(bytes, page_cells);
        benchmark::ClobberMemory();
        return seconds_since(t0);
    };
    std::vector<double> screen, plain;
    std::size_t n = 0;
    for (auto _ : state) {
        // Which run goes first alternates, and turns over from one round of
        // the sixteen pages to the next, so each page has either first.
        const page_bytes& page = pages[n % pages.size()];
        const bool screen_first = (n + n / pages.size()) % 2 == 0;
        ++n;
        double s = 0, p = 0;
        if (screen_first) {
            s = on_screen(page);
            p = on_bytes(page);
        } else {
            p = on_bytes(page);
            s = on_screen(page);
        }
        state.SetIterationTime(s);
        screen.push_back(s);
        plain.push_back(p);
    }
    const double screen_median = median_of(screen), plain_median = median_of(plain);
    state.counters["screen_us"] = screen_median * 1e6;
    state.counters["plain_us"] = plain_median * 1e6;
    state.counters["ratio"] = plain_median > 0 ? screen_median / plain_median : 0.0;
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
