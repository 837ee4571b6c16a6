// The real program as a user meets it, on a pseudo-terminal: start-up, the
// way out, the cost of waiting at a menu, and the frames that reach the
// terminal during a sort run.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "process_sample.h"
#include "recorded_runs.h"
#include "sorts/algorithm_table.h"
#include "support/pty_child.h"

namespace ravelbox::bench {
namespace {

using namespace std::chrono_literals;
using std::chrono::duration;
using bench_clock = std::chrono::steady_clock;
using pty_test::child_end;
using pty_test::pty_program;

constexpr std::string_view key_enter = "\r";
constexpr std::string_view key_up = "\x1b[A";
constexpr std::string_view key_down = "\x1b[B";
constexpr std::string_view key_ctrl_c = "\x03";
constexpr std::string_view main_screen_back = "\x1b[?1049l";
// The last thing the first pass of the main loop draws: the help of "EXIT".
constexpr std::string_view first_menu_drawn = "Return to DOS.";

// Menu items, found in the registry by the routine's name.
int algorithm_index_of(std::string_view code_name) {
    return static_cast<int>(find_algorithm(code_name) - algorithm_table);
}
const int algorithm_bubble_sort = algorithm_index_of("bubble_sort");

double seconds_between(bench_clock::time_point a, bench_clock::time_point b) {
    return duration<double>(b - a).count();
}

void press(pty_program& s, std::string_view key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        s.terminal.type(key);
        std::this_thread::sleep_for(2ms);
    }
}

// From the first menu of a fresh start: picks the algorithm and the slow
// menu's item, chooses "perform sort" and waits for the start prompt. The
// main menu reopens on the item last chosen.
bool set_up_run(pty_program& s, int algorithm, int slow_item) {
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
    return s.terminal.wait_for_text("ENTER to start", 5s).has_value();
}

// From "ENTER to continue" after a run: back to the menu, then "EXIT".
bool leave_after_run(pty_program& s) {
    press(s, key_enter);
    // The main menu reopens on "perform sort", with its help.
    if (!s.terminal.wait_for_text("Perform sort using", 5s)) return false;
    press(s, key_up, 2);
    press(s, key_enter);
    child_end ended = s.wait_exit(5s);
    return WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0;
}

void start_up_and_exit(benchmark::State& state) {
    double restore_total = 0, end_total = 0, fastest = 1e9, slowest = 0;
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        auto menu = s.terminal.wait_for_text(first_menu_drawn, 5s);
        if (!menu) return fail(state, "the first menu was not drawn");
        double took = seconds_between(s.started, *menu);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
        slowest = std::max(slowest, took);
        std::size_t from = s.terminal.bytes_received();
        auto pressed = bench_clock::now();
        s.terminal.type(key_enter);  // the main menu opens on "EXIT"
        auto restored = s.terminal.wait_for_bytes(main_screen_back, from, 5s);
        auto ended = s.wait_exit(5s);
        if (!restored) return fail(state, "EXIT did not leave the alternate screen");
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0)
            return fail(state, "EXIT did not end with exit code 0");
        restore_total += seconds_between(pressed, *restored);
        end_total += seconds_between(pressed, ended.at);
    }
    // The first menu waits for the display's next frame: up to 1/60 s.
    state.counters["fastest_ms"] = fastest * 1e3;
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["exit_restored_ms"] =
        benchmark::Counter(restore_total * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["exit_ended_ms"] =
        benchmark::Counter(end_total * 1e3, benchmark::Counter::kAvgIterations);
}

// A minute at the main menu: the CPU and the wake-ups of every thread of the
// program, which should be none (the display, the keyboard and the timer all
// sleep while the program waits for a key).
void idle_at_menu(benchmark::State& state) {
    const auto window = quick_mode() ? 300ms : 60000ms;
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        if (!s.terminal.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        std::this_thread::sleep_for(200ms);  // let the first frames settle
        std::size_t from = s.terminal.bytes_received();
        process_sample before = sample_process(s.pid);
        auto t0 = bench_clock::now();
        std::this_thread::sleep_for(window);
        process_sample after = sample_process(s.pid);
        double wall = seconds_between(t0, bench_clock::now());
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall;
        state.counters["wakeups"] = static_cast<double>(after.wakeups - before.wakeups);
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.wakeups - before.wakeups) / wall;
        state.counters["rss_MiB"] = static_cast<double>(after.rss_kib) / 1024.0;
        state.counters["peak_rss_MiB"] = static_cast<double>(after.hwm_kib) / 1024.0;
        state.counters["bytes_sent"] = static_cast<double>(s.terminal.bytes_received() - from);
        state.counters["frames"] =
            static_cast<double>(s.terminal.arrivals_of(frame_end, from).size());
        press(s, key_enter);  // "EXIT"
        child_end ended = s.wait_exit(5s);
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0)
            return fail(state, "EXIT did not end with exit code 0");
    }
}

// From a key written to the terminal to the end of the frame that answers it:
// the highlight moving down and up the main menu, one key at a time with a
// pause between, so that each finds the display idle.
void key_to_terminal(benchmark::State& state) {
    const int presses = quick_mode() ? 4 : 200;
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        if (!s.terminal.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        std::this_thread::sleep_for(200ms);
        std::vector<double> ms;
        for (int i = 0; i < presses; ++i) {
            std::size_t from = s.terminal.bytes_received();
            auto sent = bench_clock::now();
            s.terminal.type(i % 2 == 0 ? key_down : key_up);
            auto drawn = s.terminal.wait_for_bytes(frame_end, from, 2s);
            if (!drawn) return fail(state, "a key was not answered");
            ms.push_back(duration<double, std::milli>(*drawn - sent).count());
            std::this_thread::sleep_for(quick_mode() ? 20ms : 50ms);
        }
        std::sort(ms.begin(), ms.end());
        state.SetIterationTime(ms[ms.size() / 2] / 1e3);
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["fastest_ms"] = ms.front();
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["slowest_ms"] = ms.back();
        press(s, key_enter);  // the highlight is back on "EXIT"
        child_end ended = s.wait_exit(5s);
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0)
            return fail(state, "EXIT did not end with exit code 0");
    }
}

// The same in tmux, a real terminal emulator, in a server of its own.
std::string run_tmux(const std::string& arguments) {
    static const std::string server = "ravelbox-bench-" + std::to_string(getpid());
    std::string command = "tmux -L " + server + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

void idle_in_tmux(benchmark::State& state) {
    const auto window = quick_mode() ? 300ms : 10000ms;
    for (auto _ : state) {
        run_tmux("kill-server");
        run_tmux("new-session -d -x 80 -y 25 '" + program_path() + " skip-title'");
        pid_t pid = 0;
        for (int tries = 0; tries < 200 && pid == 0; ++tries) {
            if (run_tmux("capture-pane -p").find(first_menu_drawn) != std::string::npos)
                pid = static_cast<pid_t>(std::atol(run_tmux("display -p '#{pane_pid}'").c_str()));
            else
                std::this_thread::sleep_for(10ms);
        }
        if (pid == 0) {
            run_tmux("kill-server");
            return fail(state, "no menu in tmux");
        }
        std::this_thread::sleep_for(200ms);
        process_sample before = sample_process(pid);
        auto t0 = bench_clock::now();
        std::this_thread::sleep_for(window);
        process_sample after = sample_process(pid);
        double wall = seconds_between(t0, bench_clock::now());
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall;
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.wakeups - before.wakeups) / wall;
        state.counters["rss_MiB"] = static_cast<double>(after.rss_kib) / 1024.0;
        run_tmux("send-keys Enter");  // "EXIT"
        std::this_thread::sleep_for(50ms);
        run_tmux("kill-server");
    }
}

// Frames per second while a slowed bubble sort changes the screen every
// millisecond, and after Ctrl-Break while nothing changes.
void frames_slowed_sort(benchmark::State& state) {
    const auto window = quick_mode() ? 300ms : 3000ms;
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        if (!s.terminal.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        if (!set_up_run(s, algorithm_bubble_sort, 1)) return fail(state, "no start prompt");
        press(s, key_enter);
        std::this_thread::sleep_for(100ms);
        std::size_t from = s.terminal.bytes_received();
        auto t0 = bench_clock::now();
        std::this_thread::sleep_for(window);
        auto t1 = bench_clock::now();
        std::size_t to = s.terminal.bytes_received();
        std::size_t frames = 0;
        for (auto t : s.terminal.arrivals_of(frame_end, from))
            if (t <= t1) ++frames;
        state.SetIterationTime(seconds_between(t0, t1));
        state.counters["fps_changing"] = static_cast<double>(frames) / seconds_between(t0, t1);
        state.counters["bytes_per_frame"] =
            frames ? static_cast<double>(to - from) / static_cast<double>(frames) : 0.0;

        press(s, key_ctrl_c);
        if (!s.terminal.wait_for_text("BREAK", 5s))
            return fail(state, "Ctrl-C did not break the run");
        std::this_thread::sleep_for(100ms);
        std::size_t still_from = s.terminal.bytes_received();
        std::this_thread::sleep_for(quick_mode() ? 200ms : 1000ms);
        state.counters["frames_still"] =
            static_cast<double>(s.terminal.arrivals_of(frame_end, still_from).size());
        if (!leave_after_run(s)) return fail(state, "no way out after the run");
    }
}

// An unslowed bubble sort: how long it runs, from its start key to its result
// line, and how many frames reach the terminal meanwhile. A rate is given
// only over two frames or more (from the first to the last), never from one.
void frames_unslowed_sort(benchmark::State& state) {
    std::vector<double> walls, counts, rates;
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        if (!s.terminal.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        if (!set_up_run(s, algorithm_bubble_sort, 0)) return fail(state, "no start prompt");
        std::size_t from = s.terminal.bytes_received();
        auto t0 = bench_clock::now();
        s.terminal.type(key_enter);
        auto shown = s.terminal.wait_for_text("ENTER to continue", 10s);
        if (!shown) return fail(state, "the run did not end");
        double wall = seconds_between(t0, *shown);
        state.SetIterationTime(wall);
        std::vector<bench_clock::time_point> frames;
        for (auto t : s.terminal.arrivals_of(frame_end, from))
            if (t <= *shown) frames.push_back(t);
        walls.push_back(wall * 1e3);
        counts.push_back(static_cast<double>(frames.size()));
        if (frames.size() >= 2)
            rates.push_back(static_cast<double>(frames.size() - 1) /
                            seconds_between(frames.front(), frames.back()));
        if (!leave_after_run(s)) return fail(state, "no way out after the run");
    }
    state.counters["run_to_result_ms"] = median_of(walls);
    state.counters["frames"] = median_of(counts);
    state.counters["runs_with_2_frames"] = static_cast<double>(rates.size());
    if (!rates.empty()) state.counters["fps_between_frames"] = median_of(rates);
}

// The routine timed at each slow motion item: one long enough (5 s or more)
// that the frame period by which the result line may trail the run's end
// (1/60 s) stays under 0.3% of it, each with 1,000 checkpoints or more.
struct slowed_case {
    int slow_item;  // 0: the quick mode's short run, at item 1
    std::string_view routine;
};
constexpr slowed_case slowed_cases[] = {
    {0, "straight_insertion"}, // the quick mode's: 1,919 checkpoints, 1.9 s at "2"
    {1, "shell_sort_2"      }, // 20,147 checkpoints, 20 s at "2"
    {2, "quicksort"         }, // 6,071, 12 s at "4"
    {3, "radix_exchange"    }, // 3,440, 14 s at "8"
    {4, "heap_sort"         }, // 2,879, 23 s at "16"
    {5, "singleton_sort"    }, // 1,447, 23 s at "32"
};

// A slowed run from its start key to its result line, against step calls x
// slow factor x 1 ms, and the CPU the whole program spent meanwhile.
void slowed_run_truth(benchmark::State& state) {
    // The slow menu's item; its factor is the item's name halved ("2" is 1).
    const int item = static_cast<int>(state.range(0));
    const int slow_item = std::max(item, 1);
    const long slow_factor = 1L << (slow_item - 1);
    std::string_view routine = slowed_cases[0].routine;
    for (const slowed_case& c : slowed_cases)
        if (c.slow_item == item) routine = c.routine;
    const int algorithm = algorithm_index_of(routine);
    const long calls = step_calls_on_first_page(algorithm_table[algorithm].routine);
    state.SetLabel(std::string(routine));
    for (auto _ : state) {
        pty_program s(program_path(), {"skip-title"});
        if (!s.terminal.wait_for_text(first_menu_drawn, 5s)) return fail(state, "no menu");
        if (!set_up_run(s, algorithm, slow_item)) return fail(state, "no start prompt");
        process_sample before = sample_process(s.pid);
        auto t0 = bench_clock::now();
        s.terminal.type(key_enter);
        auto shown = s.terminal.wait_for_text("ENTER to continue", 120s);
        process_sample after = sample_process(s.pid);
        if (!shown) return fail(state, "the slowed run did not end");
        double wall = seconds_between(t0, *shown);
        double expected = static_cast<double>(calls * slow_factor) * 1e-3;
        state.counters["slow_factor"] = static_cast<double>(slow_factor);
        state.SetIterationTime(wall);
        state.counters["step_calls"] = static_cast<double>(calls);
        state.counters["expected_s"] = expected;
        state.counters["error_pct"] = 100.0 * (wall - expected) / expected;
        state.counters["process_cpu_pct"] = 100.0 * (after.cpu_seconds - before.cpu_seconds) /
                                            seconds_between(t0, bench_clock::now());
        if (!leave_after_run(s)) return fail(state, "no way out after the run");
    }
}

// The title from exec to the first menu: how long each stage stands and the
// CPU the whole program spends meanwhile.
void title_length(benchmark::State& state) {
    // Row 0 of the finished title: the first row of the banner.
    constexpr std::string_view title_row = "  ABCDEF     GHI    JK   LM  NOPQRST";
    // Row 15 of the sorted image: where the C run meets the D run.
    constexpr std::string_view sorted_run = "CCCCCCCCCCDDDDDDDDDD";
    for (auto _ : state) {
        pty_program s(program_path(), {});
        auto sorted = s.terminal.wait_for_text(sorted_run, 5s);
        auto finished = s.terminal.wait_for_text(title_row, 60s);
        process_sample at_title = sample_process(s.pid);
        auto menu = s.terminal.wait_for_text(first_menu_drawn, 10s);
        process_sample at_menu = sample_process(s.pid);
        if (!sorted) return fail(state, "the sorted image did not show");
        if (!finished || !menu) return fail(state, "the title did not play through");
        double total = seconds_between(s.started, *menu);
        state.SetIterationTime(total);
        state.counters["sorted_shown_s"] = seconds_between(s.started, *sorted);
        state.counters["replay_s"] = seconds_between(*sorted, *finished);
        state.counters["finished_held_s"] = seconds_between(*finished, *menu);
        state.counters["total_s"] = total;
        state.counters["cpu_pct"] = 100.0 * at_menu.cpu_seconds / total;
        state.counters["replay_cpu_pct"] =
            100.0 * at_title.cpu_seconds / seconds_between(s.started, *finished);
        press(s, key_enter);  // "EXIT"
        child_end ended = s.wait_exit(5s);
        if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0)
            return fail(state, "EXIT did not end with exit code 0");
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
    benchmark::RegisterBenchmark("process/key_to_terminal", key_to_terminal)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("process/idle_at_menu_in_tmux", idle_in_tmux)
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
    // Eleven seconds or so whatever the mode: a quick title does not exist.
    benchmark::RegisterBenchmark("process/title", title_length)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(quick ? 1 : 3);
    // Seconds long by nature (labels "2" to "32", 1.5 minutes in all): the
    // quick mode takes straight insertion at "2" only, two seconds.
    auto* slowed = benchmark::RegisterBenchmark("process/slowed_run", slowed_run_truth)
                       ->ArgName("slow_item")
                       ->UseManualTime()
                       ->Unit(benchmark::kMillisecond)
                       ->Iterations(1);
    if (quick)
        slowed->Arg(0);
    else
        slowed->DenseRange(1, 5);
}

}  // namespace ravelbox::bench
