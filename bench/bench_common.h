// What every benchmark file shares: the quick mode that the test command
// runs, the path of the real program, and a way to fail the whole run when a
// measurement could not be made at all (a figure is never checked).
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace ravelbox::bench {

// RAVELBOX_BENCH_QUICK set: every measurement runs once and briefly, so that
// the suite is exercised in a few seconds.
bool quick_mode();

// The ravelbox binary built beside this suite (RAVELBOX_PROGRAM overrides).
std::string program_path();

// The ravelbox-lab binary built beside this suite (RAVELBOX_LAB overrides).
std::string lab_path();

// The end of a frame the display sends: where a drawn screen is complete.
inline constexpr std::string_view frame_end = "\x1b[?2026l";

// The middle value, or the mean of the two middle ones; 0 for none.
double median_of(std::vector<double> values);

// Marks the benchmark as failed and makes the suite's exit code non-zero.
void fail(benchmark::State& state, std::string_view why);

// Registration of the benchmarks whose shape depends on the quick mode.
void register_process_benchmarks();

}  // namespace ravelbox::bench
