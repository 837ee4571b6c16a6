// The step delay on the real host machine: the time step (s) takes against
// s ms, and the CPU the calling thread spends meanwhile (a sleep, with only
// the last ~100 us spun). The calls follow one another at once, as a slowed
// run's do, so each ends on the beat of the one before; a call that takes
// more than two pauses woke more than a pause late, and the next starts a
// new beat.
#include <pthread.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>

#include "bench_common.h"
#include "sorts/tick_break.h"
#include "terminal/host.h"

namespace ravelbox::bench {
namespace {

double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void step_wait(benchmark::State& state) {
    const auto slow = static_cast<std::int16_t>(state.range(0));
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    {
        host_machine host;  // never enters text mode: only its delay and timer run
        double wall = 0, cpu = 0;
        long late = 0;  // calls that came back more than a pause late: the beat starts afresh
        for (auto _ : state) {
            double cpu0 = thread_cpu_seconds();
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(step(slow));
            double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu += thread_cpu_seconds() - cpu0;
            wall += took;
            late += slow > 0 && took > 2 * slow * 1e-3;
            state.SetIterationTime(took);
        }
        double asked = static_cast<double>(state.iterations()) * slow * 1e-3;
        state.counters["error_pct"] = asked > 0 ? 100.0 * (wall - asked) / asked : 0.0;
        if (slow > 0) state.counters["late_calls"] = static_cast<double>(late);
        // Thread CPU time is counted in clock ticks: meaningless for step (0).
        if (slow > 0) state.counters["cpu_pct"] = 100.0 * cpu / wall;
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);  // the host machine blocked its signals
}

const bool registered = [] {
    benchmark::RegisterBenchmark("step/wait", step_wait)
        ->ArgName("slow")
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Arg(8)
        ->Arg(16)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
