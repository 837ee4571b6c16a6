// The size of the frames the encoder makes, for the record: a full screen of
// random cells, a full screen as the menus fill it, and one changed cell on
// top of that, in both colour modes. The figures are the counters; the time
// is of encoding the three frames.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "bench_common.h"
#include "support/random_screen.h"
#include "terminal/frame_encoder.h"

namespace ravelbox::bench {
namespace {

// Letters on the menus' colours, the status line's colour on the last rows.
screen_image menu_like_image() {
    screen_image image;
    for (int i = 0; i < screen_cells; ++i)
        image[i] = {static_cast<std::uint8_t>('a' + i % 26),
                    static_cast<std::uint8_t>(i < 23 * 80 ? 0x47 : 0x0E)};
    return image;
}

void frame_bytes(benchmark::State& state, colour_mode mode) {
    std::mt19937 rng(7);
    const screen_image random = random_image(rng);
    const screen_image menu_like = menu_like_image();
    screen_image one_cell = menu_like;
    one_cell[1000].character = '#';
    std::size_t full_random = 0, full_menu = 0, one = 0;
    std::string out;
    for (auto _ : state) {
        terminal_view random_front, menu_front;
        out.clear();
        encode_frame(random_front, random, {}, mode, out);
        full_random = out.size();
        out.clear();
        encode_frame(menu_front, menu_like, {}, mode, out);
        full_menu = out.size();
        out.clear();
        encode_frame(menu_front, one_cell, {}, mode, out);
        one = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["full_random_bytes"] = static_cast<double>(full_random);
    state.counters["full_menu_bytes"] = static_cast<double>(full_menu);
    state.counters["one_cell_bytes"] = static_cast<double>(one);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("encode/frame_bytes/truecolor", frame_bytes,
                                 colour_mode::truecolor);
    benchmark::RegisterBenchmark("encode/frame_bytes/ansi16", frame_bytes, colour_mode::ansi16);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
