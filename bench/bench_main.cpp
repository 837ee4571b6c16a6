/*
 * Runs every benchmark registered by the time main starts the run, and turns a failed measurement
 * into exit status 1. A benchmark reports through fail, which sets one flag for the whole process;
 * main reads it only after the run, so later benchmarks still get their turn.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "bench_common.h"

namespace ravelbox::bench {
namespace {
bool failed = false;
}

bool quick_mode() {
    // A function-local static, because other files call this while their own statics initialise,
    // before main.
    static const bool quick = std::getenv("RAVELBOX_BENCH_QUICK") != nullptr;
    return quick;
}

std::string program_path() {
    if (const char* path = std::getenv("RAVELBOX_PROGRAM")) return path;
    return RAVELBOX_PROGRAM_PATH;
}

std::string lab_path() {
    if (const char* path = std::getenv("RAVELBOX_LAB")) return path;
    return RAVELBOX_LAB_PATH;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Sorted {1, 2, 4, 9} gives (2 + 4) / 2 = 3.
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void fail(benchmark::State& state, std::string_view why) {
    failed = true;
    std::cerr << "bench failure: " << why << '\n';
    // This does not leave the benchmark function, so callers return straight after.
    state.SkipWithError(std::string(why).c_str());
}

}  // namespace ravelbox::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ravelbox::bench::register_process_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ravelbox::bench::failed ? 1 : 0;
}
