// The lab's speed goals, measured on the real binary as a user runs it
// (start-up included): compare of all fourteen routines on the whole page,
// growth with its default counts (and the plot), and the recording of a
// bubble sort at slow motion 32, about four hours of run, with its file size;
// the sound of a heapsort run at slow motion 2 as a WAV, under a second.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "lab/run/user_routine.h"

namespace ravelbox::bench {
namespace {

// Runs the lab with `args`, standard output to /dev/null; the exit status.
int run_lab(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        const std::string path = lab_path();
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string scratch(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/ravelbox-bench-" +
           std::to_string(getpid()) + "-" + name;
}

void lab_command(benchmark::State& state, std::vector<std::string> args, const char* output) {
    const std::string file = output != nullptr ? scratch(output) : std::string();
    if (output != nullptr) {
        args.push_back("-o");
        args.push_back(file);
    }
    double longest = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (run_lab(args) != 0) return fail(state, "ravelbox-lab did not end with exit status 0");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
    }
    state.counters["longest_s"] = longest;
    if (output != nullptr) {
        struct stat info {};
        if (stat(file.c_str(), &info) != 0) return fail(state, "no output file");
        state.counters["file_MB"] = static_cast<double>(info.st_size) / 1e6;
    }
    // Every scratch file the command was given (its output, a plot) goes.
    for (const std::string& a : args)
        if (a.rfind(scratch(""), 0) == 0) unlink(a.c_str());
}

const bool registered = [] {
    benchmark::RegisterBenchmark("lab/compare_all_1920", lab_command,
                                 std::vector<std::string>{"compare"}, nullptr)
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "lab/growth_default_and_plot", lab_command,
        std::vector<std::string>{"growth", "--plot", scratch("growth.svg")}, nullptr)
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 5)
        ->Unit(benchmark::kMillisecond);
    // Routine files beside the fourteen (where the lab has Lua): each checked
    // once, counted once.
    const std::string root = std::filesystem::path(__FILE__).parent_path().parent_path().string();
    if (lab::lua_built_in())
        benchmark::RegisterBenchmark(
            "lab/compare_all_and_routine_files", lab_command,
            std::vector<std::string>{
                "compare", "--routine-file", root + "/tests/lab/routines/shuttle_sort.lua",
                "--routine-file", root + "/examples/routines/merge_sort.lua", "--routine-file",
                root + "/tests/lab/routines/insertion_sort.lua", "--routine-file",
                root + "/tests/lab/routines/table_sort.lua"},
            nullptr)
            ->UseManualTime()
            ->Iterations(quick_mode() ? 1 : 5)
            ->Unit(benchmark::kMillisecond);
    // The whole run: 917,452 checkpoints of 16 ms, 4 h 05 min of play. The
    // quick mode records its first minute only.
    std::vector<std::string> record = {"record", "bubble_sort", "--slow", "32"};
    if (quick_mode()) record.insert(record.end(), {"--max-seconds", "60"});
    benchmark::RegisterBenchmark("lab/record_bubble_sort_slow_32", lab_command, record, "b.cast")
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 3)
        ->Unit(benchmark::kMillisecond);
    // 2879 checkpoints of 1 ms at the program's pace: about 3 s of sound.
    benchmark::RegisterBenchmark("lab/sound_heap_sort_slow_2", lab_command,
                                 std::vector<std::string>{"sound", "heap_sort", "--slow", "2"},
                                 "h.wav")
        ->UseManualTime()
        ->Iterations(quick_mode() ? 1 : 10)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
