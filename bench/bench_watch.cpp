// The watch's goals, in the process (the work of a frame) and on the real
// binary on a pseudo-terminal (what a user waits for): four panels of the longest runs (bubble
// sort, shuttle sort, Shell's sort #1, treesort-3) ready to play, and what they hold; a frame of
// four panels playing at the fastest speed, drawn and encoded, as a share of a core at 60 frames a
// second; a step key and End or Home on bubble sort, from the key's action to the bytes for the
// terminal.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "lab/run/counting.h"
#include "lab/view/watch.h"
#include "lab/view/watch_layout.h"
#include "pc/devices/display_doorbell.h"
#include "process_sample.h"
#include "support/pty_child.h"

namespace ravelbox::bench {
namespace {

using lab::watch_action;
using lab::watch_model;

// The same four names as in four_longest_args; a change to one list belongs in the other too, or
// the figures taken in the process and on the binary would describe different loads.
lab::watch_request longest_four() {
    lab::watch_request request;
    for (const char* name : {"bubble sort", "shuttle sort", "Shell's sort #1", "treesort-3"})
        request.routines.push_back(find_algorithm(name));
    return request;
}

// The request is left at its defaults, so each in-process bench starts from the page that the
// default choice gives.
lab::page_image first_page() {
    lab::page_image page;
    lab::load_page({}, page);
    return page;
}

// Four panels, two by two, and the help line.
constexpr int grid_columns = 2 * lab::panel_columns + 1;
// The extra row is the help line, which a single panel needs too (pty_key_to_frame asks for
// panel_rows + 1); the extra column comes only with two panels side by side.
constexpr int grid_rows = 2 * lab::panel_rows + 1;

// Keeps both grids and the output string from frame to frame, as a running view does. The benches
// that use it draw one frame before their timed loop, so what only a first frame costs stays out
// of the figures.
struct drawn_view {
    cell_grid back;
    grid_terminal_view front;
    std::string out;

    drawn_view() { back.resize(grid_columns, grid_rows); }
    std::size_t frame(const watch_model& model) {
        model.draw(back);
        // Emptied for each frame, so the size returned counts that frame alone.
        out.clear();
        encode_grid(front, back, {}, colour_mode::truecolor, out);
        return out.size();
    }
};

// Times only the construction of the model: the page is loaded beforehand, and counting the memory
// and destroying the model fall after the clock is read.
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
        // Starts again for each model, so held_MB is what the last one holds, not a sum over the
        // iterations.
        held = 0;
        for (int k = 0; k < model.panels(); ++k) held += model.run(k).memory_bytes();
    }
    // The peak is that of the whole process, so benches that ran earlier in it can have raised it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["longest_s"] = longest;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

// What the same four runs cost only counted, as compare counts them: the
// floor under the time the held runs take.
void count_four_longest(benchmark::State& state) {
    const lab::page_image page = first_page();
    const lab::watch_request request = longest_four();
    for (auto _ : state) {
        long long events = 0;
        for (const algorithm_row* row : request.routines)
            events += lab::count_run(*row, page, page_cells).events;
        benchmark::DoNotOptimize(events);
    }
}

// Reports two times: the library's own covers the whole loop body, while the counters use the sum
// kept here, which leaves out the restart of finished runs.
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
        // Advances by one nominal frame period whatever time has really passed, so the work in a
        // frame doesn't depend on how fast the machine gets through the loop.
        model.advance(frame_period);
        bytes += view.frame(model);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        // Once all four runs have ended they go back to the start and play again; otherwise the
        // remaining frames would show a still picture and pull the averages down.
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
    // A new model is playing, so this pauses it. The loop never calls advance, and only the keys
    // move the runs.
    model.act(watch_action::play_pause);
    drawn_view view;
    view.frame(model);
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The keys are taken in turn, round and round. With two steps on and one back, 300
        // iterations end 100 checkpoints further on, so both directions are timed without staying
        // at one spot.
        model.act(keys[next++ % keys.size()]);
        view.frame(model);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        // Kept in milliseconds for the counters, while SetIterationTime takes seconds.
        times.push_back(s * 1e3);
    }
    state.counters["median_ms"] = median_of(times);
    state.counters["longest_ms"] =
        times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

// The real binary on a pseudo-terminal.
using namespace std::chrono_literals;
using bench_clock = std::chrono::steady_clock;
using pty_test::pty_program;

const std::vector<std::string> four_longest_args = {"watch", "bubble sort", "shuttle sort",
                                                    "Shell's sort #1", "treesort-3"};

// From the start to the first frame of four panels, and the memory then.
void pty_ready_four(benchmark::State& state) {
    // Each iteration starts a process of its own. The counters are overwritten each time and so
    // show the last start, while the reported time is the mean over all of them.
    for (auto _ : state) {
        pty_program s(lab_path(), four_longest_args, grid_columns, grid_rows);
        const auto drawn = s.terminal.wait_for_bytes(frame_end, 0, 10s);
        if (!drawn) return fail(state, "no first frame");
        state.SetIterationTime(std::chrono::duration<double>(*drawn - s.started).count());
        state.counters["ready_ms"] =
            std::chrono::duration<double, std::milli>(*drawn - s.started).count();
        // Sampled before q is typed, while the process is still there to be read.
        state.counters["peak_rss_MB"] = static_cast<double>(sample_process(s.pid).hwm_kib) / 1e3;
        s.terminal.type("q");
        // Waits for the process to go, so that it doesn't compete with the next start for the
        // processor.
        s.wait_exit(5s);
    }
}

// Four panels playing at x64 (bubble sort then lasts 14 s), then paused:
// the share of a core, frames and wake-ups a second.
void pty_playing_and_paused(benchmark::State& state) {
    // The two arms have different duration types; their common type, milliseconds, holds both
    // exactly.
    const auto spell = quick_mode() ? 500ms : 2s;
    for (auto _ : state) {
        pty_program s(lab_path(), four_longest_args, grid_columns, grid_rows);
        if (!s.terminal.wait_for_bytes(frame_end, 0, 10s)) return fail(state, "no first frame");
        s.terminal.type("++++++");
        // Gives the six key presses time to take effect before the first sample, so that the spell
        // is measured at one speed.
        std::this_thread::sleep_for(200ms);
        const double seconds = std::chrono::duration<double>(spell).count();
        process_sample a = sample_process(s.pid);
        std::size_t from = s.terminal.bytes_received();
        std::this_thread::sleep_for(spell);
        process_sample b = sample_process(s.pid);
        // CPU time of 0.3 s over a spell of 2 s gives 15 percent.
        state.counters["playing_core_percent"] = (b.cpu_seconds - a.cpu_seconds) / seconds * 100;
        state.counters["playing_frames_per_s"] =
            static_cast<double>(s.terminal.arrivals_of(frame_end, from).size()) / seconds;
        s.terminal.type(" ");
        // Lets the frame that answers the pause go by, so that its wake-ups aren't counted as
        // those of an idle view.
        std::this_thread::sleep_for(200ms);
        a = sample_process(s.pid);
        std::this_thread::sleep_for(spell);
        b = sample_process(s.pid);
        state.counters["paused_wakeups_per_s"] =
            static_cast<double>(b.wakeups - a.wakeups) / seconds;
        // The length of the spell, not a measurement: this bench's results are in its counters.
        state.SetIterationTime(seconds);
        s.terminal.type("q");
        s.wait_exit(5s);
    }
}

// From a key written to the terminal to the end of the frame that answers it.
void pty_key_to_frame(benchmark::State& state, std::vector<std::string> args,
                      std::vector<std::string_view> keys) {
    const int presses = quick_mode() ? 4 : 100;
    for (auto _ : state) {
        pty_program s(lab_path(), args, lab::panel_columns, lab::panel_rows + 1);
        if (!s.terminal.wait_for_bytes(frame_end, 0, 10s)) return fail(state, "no first frame");
        std::size_t from = s.terminal.bytes_received();
        s.terminal.type(" ");
        if (!s.terminal.wait_for_bytes(frame_end, from, 2s))
            return fail(state, "Space was not answered");
        std::this_thread::sleep_for(20ms);  // past the frame period of Space's frame
        std::vector<double> ms;
        for (int i = 0; i < presses; ++i) {
            // Read before the key is sent, so that an answer arriving at once still lies past this
            // offset. Read afterwards, it could skip that frame and leave the wait to run out.
            from = s.terminal.bytes_received();
            const auto sent = bench_clock::now();
            s.terminal.type(keys[static_cast<std::size_t>(i) % keys.size()]);
            const auto drawn = s.terminal.wait_for_bytes(frame_end, from, 2s);
            if (!drawn) return fail(state, "a key was not answered");
            ms.push_back(std::chrono::duration<double, std::milli>(*drawn - sent).count());
            std::this_thread::sleep_for(20ms);  // each key finds the view idle
        }
        // One iteration holds all the presses, so the time reported for it is their median, not
        // the length of the loop with its pauses.
        state.SetIterationTime(median_of(ms) / 1e3);
        state.counters["median_ms"] = median_of(ms);
        state.counters["slowest_ms"] = *std::max_element(ms.begin(), ms.end());
        s.terminal.type("q");
        s.wait_exit(5s);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("watch/pty_ready_four_longest", pty_ready_four)
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/pty_four_playing_then_paused", pty_playing_and_paused)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/pty_step_checkpoint_bubble_sort", pty_key_to_frame,
                                 std::vector<std::string>{"watch", "bubble sort"},
                                 std::vector<std::string_view>{"\x1b[C", "\x1b[C", "\x1b[D"})
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/pty_end_home_bubble_sort", pty_key_to_frame,
                                 std::vector<std::string>{"watch", "bubble sort"},
                                 std::vector<std::string_view>{"\x1b[F", "\x1b[H"})
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/ready_four_longest", ready_four_longest)
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("watch/count_four_longest", count_four_longest)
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
