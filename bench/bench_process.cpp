// The real program as a user meets it, on a pseudo-terminal: start-up, the
// way out, the cost of waiting at a menu, and the frames that reach the
// terminal during a sort run.
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench_common.h"
#include "pty_session.h"

namespace ravelbox::bench {
namespace {

using namespace std::chrono_literals;
using std::chrono::duration;

constexpr std::string_view key_enter = "\r";
constexpr std::string_view key_up = "\x1b[A";
constexpr std::string_view key_down = "\x1b[B";
constexpr std::string_view key_ctrl_c = "\x03";
constexpr std::string_view frame_end = "\x1b[?2026l";
constexpr std::string_view main_screen_back = "\x1b[?1049l";
// The last thing the first pass of the main loop draws: the help of "EXIT".
constexpr std::string_view first_menu_drawn = "Return to DOS.";

constexpr int algorithm_bubble_sort = 12;

double seconds_between(bench_clock::time_point a, bench_clock::time_point b) {
    return duration<double>(b - a).count();
}

void press(pty_session& s, std::string_view key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        s.send(key);
        std::this_thread::sleep_for(2ms);
    }
}

// From the first menu of a fresh start: picks the algorithm and the slow
// menu's item, chooses "perform sort" and waits for the start prompt. The
// main menu reopens on the item last chosen.
bool set_up_run(pty_session& s, int algorithm, int slow_item) {
    press(s, key_down, 3);
    press(s, key_enter);
    press(s, key_down, algorithm);
    press(s, key_enter);
    press(s, key_down);
    press(s, key_enter);
    press(s, key_down, slow_item);
    press(s, key_enter);
    press(s, key_up, 2);
    press(s, key_enter);
    return s.wait_for_text("ENTER to start", 5s).has_value();
}

// From "ENTER to continue" after a run: back to the menu, then "EXIT".
void leave_after_run(pty_session& s) {
    press(s, key_enter);
    if (!s.wait_for_text(first_menu_drawn, 5s)) return;
    press(s, key_up, 2);
    press(s, key_enter);
    s.wait_exit(5s);
}

void start_up_and_exit(benchmark::State& state) {
    double restore_total = 0, end_total = 0;
    for (auto _ : state) {
        pty_session s(program_path(), {"skip-title"});
        auto menu = s.wait_for_text(first_menu_drawn, 5s);
        if (!menu) return fail(state, "the first menu was not drawn");
        state.SetIterationTime(seconds_between(s.started(), *menu));
        std::size_t from = s.bytes_received();
        auto pressed = bench_clock::now();
        s.send(key_enter);  // the main menu opens on "EXIT"
        auto restored = s.wait_for_bytes(main_screen_back, from, 5s);
        auto ended = s.wait_exit(5s);
        if (!restored) return fail(state, "EXIT did not leave the alternate screen");
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0)
            return fail(state, "EXIT did not end with exit code 0");
        restore_total += seconds_between(pressed, *restored);
        end_total += seconds_between(pressed, ended.at);
    }
    state.counters["exit_restored_ms"] =
        benchmark::Counter(restore_total * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["exit_ended_ms"] =
        benchmark::Counter(end_total * 1e3, benchmark::Counter::kAvgIterations);
}

void idle_at_menu(benchmark::State& state) {
    const auto window = quick_mode() ? 300ms : 10000ms;
    for (auto _ : state) {
        pty_session s(program_path(), {"skip-title"});
        if (!s.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        std::this_thread::sleep_for(200ms);  // let the first frames settle
        std::size_t from = s.bytes_received();
        process_sample before = sample_process(s.pid());
        auto t0 = bench_clock::now();
        std::this_thread::sleep_for(window);
        process_sample after = sample_process(s.pid());
        double wall = seconds_between(t0, bench_clock::now());
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall;
        state.counters["rss_MiB"] = static_cast<double>(after.rss_kib) / 1024.0;
        state.counters["peak_rss_MiB"] = static_cast<double>(after.hwm_kib) / 1024.0;
        state.counters["bytes_sent"] = static_cast<double>(s.bytes_received() - from);
        state.counters["frames"] = static_cast<double>(s.arrivals_of(frame_end, from).size());
        press(s, key_enter);
        s.wait_exit(5s);
    }
}

// Frames per second while a slowed bubble sort changes the screen every
// millisecond, and after Ctrl-Break while nothing changes.
void frames_slowed_sort(benchmark::State& state) {
    const auto window = quick_mode() ? 300ms : 3000ms;
    for (auto _ : state) {
        pty_session s(program_path(), {"skip-title"});
        if (!s.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        if (!set_up_run(s, algorithm_bubble_sort, 1)) return fail(state, "no start prompt");
        press(s, key_enter);
        std::this_thread::sleep_for(100ms);
        std::size_t from = s.bytes_received();
        auto t0 = bench_clock::now();
        std::this_thread::sleep_for(window);
        auto t1 = bench_clock::now();
        std::size_t to = s.bytes_received();
        std::size_t frames = 0;
        for (auto t : s.arrivals_of(frame_end, from))
            if (t <= t1) ++frames;
        state.SetIterationTime(seconds_between(t0, t1));
        state.counters["fps_changing"] = static_cast<double>(frames) / seconds_between(t0, t1);
        state.counters["bytes_per_frame"] =
            frames ? static_cast<double>(to - from) / static_cast<double>(frames) : 0.0;

        press(s, key_ctrl_c);
        if (!s.wait_for_text("BREAK", 5s)) return fail(state, "Ctrl-C did not break the run");
        std::this_thread::sleep_for(100ms);
        std::size_t still_from = s.bytes_received();
        std::this_thread::sleep_for(quick_mode() ? 200ms : 1000ms);
        state.counters["frames_still"] =
            static_cast<double>(s.arrivals_of(frame_end, still_from).size());
        leave_after_run(s);
    }
}

// An unslowed bubble sort: how long it runs and how many frames show it.
void frames_unslowed_sort(benchmark::State& state) {
    for (auto _ : state) {
        pty_session s(program_path(), {"skip-title"});
        if (!s.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        if (!set_up_run(s, algorithm_bubble_sort, 0)) return fail(state, "no start prompt");
        std::size_t from = s.bytes_received();
        auto t0 = bench_clock::now();
        s.send(key_enter);
        auto shown = s.wait_for_text("ENTER to continue", 10s);
        if (!shown) return fail(state, "the run did not end");
        double wall = seconds_between(t0, *shown);
        state.SetIterationTime(wall);
        auto frames = static_cast<double>(s.arrivals_of(frame_end, from).size());
        state.counters["frames"] = frames;
        state.counters["fps"] = frames / wall;
        leave_after_run(s);
    }
}

}  // namespace

void register_process_benchmarks() {
    const bool quick = quick_mode();
    benchmark::RegisterBenchmark("process/start_up_to_menu", start_up_and_exit)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(quick ? 1 : 20);
    benchmark::RegisterBenchmark("process/idle_at_menu", idle_at_menu)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("process/frames_slowed_bubble_sort", frames_slowed_sort)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("process/frames_unslowed_bubble_sort", frames_unslowed_sort)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(quick ? 1 : 5);
}

}  // namespace ravelbox::bench
