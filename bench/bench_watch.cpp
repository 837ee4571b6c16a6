// The watch's goals: four panels of the longest runs (bubble sort, shuttle
// sort, Shell's sort #1, treesort-3) ready to play, and what they hold; a
// frame of four panels playing at the fastest speed, drawn and encoded, as a
// share of a core at 60 frames a second; a step key and End or Home on bubble
// sort, from the key's action to the bytes for the terminal.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_common.h"
#include "lab/watch.h"
#include "lab/watch_layout.h"
#include "pc/display_doorbell.h"

namespace ravelbox::bench {
namespace {

using lab::watch_action;
using lab::watch_model;

lab::watch_request longest_four() {
    lab::watch_request request;
    for (const char* name : {"bubble sort", "shuttle sort", "Shell's sort #1", "treesort-3"})
        request.routines.push_back(find_algorithm(name));
    return request;
}

lab::page_image first_page() {
    lab::page_image page;
    lab::load_page({}, page);
    return page;
}

// Four panels, two by two, and the help line.
constexpr int grid_columns = 2 * lab::panel_columns + 1;
constexpr int grid_rows = 2 * lab::panel_rows + 1;

struct drawn_view {
    cell_grid back;
    grid_terminal_view front;
    std::string out;

    drawn_view() { back.resize(grid_columns, grid_rows); }
    std::size_t frame(const watch_model& model) {
        model.draw(back);
        out.clear();
        encode_grid(front, back, {}, colour_mode::truecolor, out);
        return out.size();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void ready_four_longest(benchmark::State& state) {
    const lab::page_image page = first_page();
    double longest = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        watch_model model(longest_four(), page);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        longest = std::max(longest, s);
        held = 0;
        for (int k = 0; k < model.panels(); ++k) held += model.run(k).memory_bytes();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["longest_s"] = longest;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

void frame_four_playing(benchmark::State& state) {
    watch_model model(longest_four(), first_page());
    for (int k = 0; k < lab::fastest_speed; ++k) model.act(watch_action::faster);
    drawn_view view;
    view.frame(model);
    std::size_t bytes = 0;
    double seconds = 0;
    long long frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        model.advance(frame_period);
        bytes += view.frame(model);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        if (model.all_done()) model.act(watch_action::home), model.act(watch_action::play_pause);
    }
    if (frames == 0) return;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
    // At 60 frames a second, the share of one core the frames take.
    state.counters["core_percent_at_60"] = seconds / static_cast<double>(frames) * 60 * 100;
}

// One key's work, timed from its action to the frame's bytes.
void key_to_frame(benchmark::State& state, std::vector<const char*> routines,
                  std::vector<watch_action> keys) {
    lab::watch_request request;
    for (const char* name : routines) request.routines.push_back(find_algorithm(name));
    watch_model model(request, first_page());
    model.act(watch_action::play_pause);
    drawn_view view;
    view.frame(model);
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        model.act(keys[next++ % keys.size()]);
        view.frame(model);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        times.push_back(s * 1e3);
    }
    state.counters["median_ms"] = median(times);
    state.counters["longest_ms"] =
        times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

const bool registered = [] {
    benchmark::RegisterBenchmark("watch/ready_four_longest", ready_four_longest)
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/frame_four_playing_x4096", frame_four_playing)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "watch/step_checkpoint_four", key_to_frame,
        std::vector<const char*>{"bubble sort", "shuttle sort", "Shell's sort #1", "treesort-3"},
        std::vector<watch_action>{watch_action::checkpoint_on, watch_action::checkpoint_on,
                                  watch_action::checkpoint_back})
        ->UseManualTime()
        ->Iterations(quick_mode() ? 3 : 300)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "watch/step_operation_four", key_to_frame,
        std::vector<const char*>{"bubble sort", "shuttle sort", "Shell's sort #1", "treesort-3"},
        std::vector<watch_action>{watch_action::operation_on})
        ->UseManualTime()
        ->Iterations(quick_mode() ? 3 : 300)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("watch/end_home_bubble_sort", key_to_frame,
                                 std::vector<const char*>{"bubble sort"},
                                 std::vector<watch_action>{watch_action::end, watch_action::home})
        ->UseManualTime()
        ->Iterations(quick_mode() ? 2 : 100)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
