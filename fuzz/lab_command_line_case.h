// parse_arguments with any arguments: it never fails but with a message, the
// message is one line (the list of routines after a wrong name aside) with
// every control character of an argument shown as an escape, the
// same arguments give the same answer, and every set of options it accepts
// lies inside what the commands can run: counts on the page, a routine to
// run, a file name the program's prompt could hold and that names the file
// given, an output for a recording, each routine and count once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "lab/command_line.h"
#include "page/page_choices.h"
#include "pc/cp437.h"

namespace ravelbox::fuzz {

inline bool fits_the_page(int count) {
    return count >= 2 && count <= page_cells;
}

inline void check_accepted(const lab::lab_options& o, const std::vector<std::string>& args) {
    if (o.help || o.version) return;
    FUZZ_CHECK(o.command != lab::lab_command::none);
    FUZZ_CHECK(!o.routines.empty());
    for (const algorithm_row* row : o.routines)
        FUZZ_CHECK((row >= algorithm_table && row < algorithm_table + algorithm_count) ||
                   lab::routine_file_of(*row) != nullptr);
    const bool one_routine =
        o.command == lab::lab_command::trace || o.command == lab::lab_command::record;
    if (one_routine) FUZZ_CHECK(o.routines.size() == 1);
    FUZZ_CHECK(fits_the_page(o.count));
    if (o.command == lab::lab_command::growth) {
        FUZZ_CHECK(!o.counts.empty());
        FUZZ_CHECK(std::all_of(o.counts.begin(), o.counts.end(), fits_the_page));
    }
    FUZZ_CHECK(o.choice.random_page >= 1 && o.choice.random_page <= 1000000);
    if (!o.choice.file.empty()) {
        FUZZ_CHECK(o.choice.file.size() <= 79);
        for (char c : o.choice.file) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        // The name opened is a name given, as given.
        const std::string opened = cp437_to_utf8(o.choice.file);
        bool given = false;
        for (std::size_t k = 0; k < args.size(); ++k)
            given = given || args[k] == "--file=" + opened ||
                    (args[k] == "--file" && k + 1 < args.size() && args[k + 1] == opened);
        FUZZ_CHECK(given);
    }
    if (o.command == lab::lab_command::record) FUZZ_CHECK(!o.output.empty());
    FUZZ_CHECK(o.slow >= slow_motion_table && o.slow < slow_motion_table + slow_motion_count);
    FUZZ_CHECK(o.limit >= 0 && o.break_at >= 0);
    // No limit, or at least a frame: a shorter one could never be reached.
    FUZZ_CHECK(std::isfinite(o.max_seconds));
    FUZZ_CHECK(o.max_seconds == 0 || o.max_seconds >= 1.0 / 60 - 1e-9);
    // Each routine run once, each count measured once and in order.
    for (std::size_t i = 0; i < o.routines.size(); ++i)
        FUZZ_CHECK(std::find(o.routines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             o.routines.end(), o.routines[i]) == o.routines.end());
    FUZZ_CHECK(std::adjacent_find(o.counts.begin(), o.counts.end(),
                                  [](int a, int b) { return a >= b; }) == o.counts.end());
}

inline void lab_command_line_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    // argv[0], then arguments parted by zero bytes.
    std::vector<std::string> args{"ravelbox-lab"};
    while (!in.empty() && args.size() < 64) args.push_back(in.text());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    lab::lab_options o;
    const std::string message = lab::parse_arguments(argc, argv.data(), o);
    lab::lab_options again;
    FUZZ_CHECK(lab::parse_arguments(argc, argv.data(), again) == message);
    if (message.empty()) {
        check_accepted(o, args);
        return;
    }
    // Nothing of an argument reaches the terminal as a control character.
    for (char c : message)
        FUZZ_CHECK(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
    const std::size_t line_end = message.find('\n');
    if (line_end != std::string::npos)
        FUZZ_CHECK(message.find(" are:\n") == line_end - 5 &&
                   message.rfind("no routine is called \"", 0) == 0);
}

}  // namespace ravelbox::fuzz
