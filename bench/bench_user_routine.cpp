// A routine file's run counted in the lab's own process: the Lua shuttle
// sort on the whole page, 917,452 exchanges through the sandbox, each read
// a key and each comparison seen by the observer.
#include <filesystem>

#include "bench_common.h"
#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "lab/run/user_routine.h"

namespace ravelbox::bench {
namespace {

std::string routine_path(const char* relative) {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / relative).string();
}

void lua_shuttle_sort_counted(benchmark::State& state) {
    lab::user_routine_set files;
    std::string wrong;
    const algorithm_row* row =
        files.add(routine_path("tests/lab/routines/shuttle_sort.lua"), wrong);
    if (row == nullptr) return fail(state, wrong);
    lab::page_image page;
    if (!lab::load_page({}, page_cells, page)) return fail(state, "no page");
    long long exchanges = 0;
    for (auto _ : state) exchanges = lab::count_run(*row, page, page_cells).exchanges;
    state.counters["exchanges"] = static_cast<double>(exchanges);
}

// Only where the lab has Lua to run it.
const bool registered = [] {
    if (!lab::lua_built_in()) return false;
    benchmark::RegisterBenchmark("lab/lua_shuttle_sort_1920_counted", lua_shuttle_sort_counted)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(quick_mode() ? 1 : 5);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
