// Any bytes from the terminal, with silences (timeouts) anywhere: the keys do
// not depend on how the bytes were split into reads, every extended key reads
// back as 0 and a scan code, nothing is left pending after a silence, and the
// decoder always comes back to reading plain keys and sequences exactly.
#pragma once

#include <vector>

#include "fuzz_input.h"
#include "terminal/key_decoder.h"

namespace ravelbox::fuzz {

inline void key_decoder_case(const std::uint8_t* data, std::size_t size) {
    // Byte 0xFF followed by n: a silence, then the next n bytes arrive in one
    // read; any other byte arrives in a read of its own.
    key_decoder whole, split;
    std::vector<key_event> whole_keys, split_keys;
    std::string pending_read;
    std::size_t bytes = 0;
    auto flush = [&] {
        split.feed(pending_read, split_keys);
        pending_read.clear();
    };
    fuzz_input in(data, size);
    while (!in.empty()) {
        std::uint8_t b = in.byte();
        if (b == 0xFF) {
            flush();
            whole.timeout(whole_keys);
            split.timeout(split_keys);
            FUZZ_CHECK(!whole.pending());
            FUZZ_CHECK(!split.pending());
            for (std::uint8_t n = in.byte(); n > 0 && !in.empty(); --n)
                pending_read.push_back(static_cast<char>(in.byte()));
            whole.feed(pending_read, whole_keys);
            bytes += pending_read.size();
            flush();
        } else {
            whole.feed(b, whole_keys);
            pending_read.push_back(static_cast<char>(b));
            ++bytes;
            if (in.byte() & 1) flush();  // the split: end this read here or not
        }
    }
    flush();
    FUZZ_CHECK(whole_keys == split_keys);
    whole.timeout(whole_keys);
    FUZZ_CHECK(!whole.pending());
    FUZZ_CHECK(whole_keys.size() <= bytes + 1);
    for (const key_event& e : whole_keys) {
        if (e.action != key_action::key) FUZZ_CHECK(e.key == 0);
    }

    // After a silence, plain keys and sequences decode exactly again.
    std::vector<key_event> after;
    whole.feed("a\x1b[A\x1bOB\x1b[5~\x03z", after);
    whole.timeout(after);
    const std::vector<key_event> expected = {
        {'a',                         key_action::key       },
        {extended_key(scan::up),      key_action::key       },
        {extended_key(scan::down),    key_action::key       },
        {extended_key(scan::page_up), key_action::key       },
        {0,                           key_action::ctrl_break},
        {'z',                         key_action::key       },
    };
    FUZZ_CHECK(after == expected);
}

}  // namespace ravelbox::fuzz
