// Filling the page from a 1 MiB file in which no byte passes the filter, so
// that the whole file is read and the page stays blank.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "page/page_sources.h"

namespace ravelbox::bench {
namespace {

constexpr text_filter filter_numeric = text_filter::numeric;

struct file_row {
    const char* name;
    // Gives the byte at file offset i. For "letters", offsets 0 to 4 give a, h, o, v, c (4 * 7 %
    // 26 = 2), and all 26 letters occur because 7 and 26 share no factor.
    std::uint8_t (*byte_at)(std::size_t i);
};

// clang-format off
constexpr file_row files[] = {
    {"nul_bytes", [](std::size_t) -> std::uint8_t { return 0; }},
    {"letters",   [](std::size_t i) -> std::uint8_t { return static_cast<std::uint8_t>('a' + i * 7 % 26); }},
    {"high_bytes", [](std::size_t i) -> std::uint8_t { return static_cast<std::uint8_t>(0x80 + i % 128); }},
};
// clang-format on

void fill_from_1mib_file(benchmark::State& state, const file_row& row) {
    // A writable array, since mkstemp replaces the X's in place; the fill and unlink then use the
    // resulting name.
    char name[] = "/tmp/ravelbox-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return fail(state, "no temporary file");
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = row.byte_at(i);
    // A short write counts as failure, or the timing would be of less than 1 MiB.
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) {
        unlink(name);
        return fail(state, "could not write the file");
    }
    // Only the fill is timed; the file is made once, before the loop, and has to exist until the
    // last iteration.
    for (auto _ : state)
        fill_from_file(screen_page(), static_cast<std::uint16_t>(page_cells), name, filter_numeric,
                       0x70);
    unlink(name);
}

// Initialising this constant performs the registrations before main runs.
const bool registered = [] {
    for (const file_row& row : files)
        benchmark::RegisterBenchmark((std::string("page/fill_from_file_1MiB/") + row.name).c_str(),
                                     fill_from_1mib_file, row)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
