// Any text as a routine file, through the sandbox with a small budget: it
// ends, by its own end or by one line that names the file; the page holds
// only the characters it started with, attributes untouched (a store takes
// a key read from the page, nothing else); the counts are the operations
// the observer saw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "lab/run/counting.h"
#include "lab/run/user_routine.h"

namespace ravelbox::fuzz {

struct routine_text_sink {
    long long operations = 0;
    std::uint16_t take(const lab::operation&, const lab::run_counter&) {
        ++operations;
        return 0;
    }
};

inline void routine_text_case(const std::uint8_t* data, std::size_t size) {
    if (!lab::lua_built_in()) return;
    fuzz_input in(data, size);
    lab::user_routine routine;
    routine.path = "fuzz.lua";
    routine.source = in.rest();
    routine.limits = {std::size_t{16} << 20, 200 * 1000};
    const std::string inspected = lab::inspect_routine(routine);
    if (!inspected.empty()) {
        FUZZ_CHECK(inspected.rfind("fuzz.lua", 0) == 0);
        FUZZ_CHECK(inspected.find('\n') == std::string::npos);
        return;
    }
    constexpr int count = 64;
    lab::page_image page(2 * page_cells, 0x1E);
    for (int i = 0; i < count; ++i) page[2 * std::size_t(i)] = static_cast<std::uint8_t>(i * 37);
    lab::page_image after = page;
    routine_text_sink sink;
    lab::run_recorder<routine_text_sink> recorder(sink);
    const std::string wrong =
        lab::run_routine_text(routine, observed_view{after.data(), &recorder}, count, false);
    if (!wrong.empty()) {
        FUZZ_CHECK(wrong.rfind("fuzz.lua", 0) == 0);
        FUZZ_CHECK(wrong.find('\n') == std::string::npos);
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i % 2 == 1 || i >= 2 * count) {
            FUZZ_CHECK(after[i] == page[i]);
        } else {
            FUZZ_CHECK(std::find(page.begin(), page.begin() + 2 * count, after[i]) !=
                       page.begin() + 2 * count);
        }
    }
    FUZZ_CHECK(recorder.counter.counts.events == sink.operations);
}

}  // namespace ravelbox::fuzz
