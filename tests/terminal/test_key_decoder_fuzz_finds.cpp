// Sequences the fuzzer found, or that were sent to break the decoder: it must
// read them whole, without undefined behaviour, and be itself again
// afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace ravelbox {
namespace {

const key_event up{extended_key(scan::up), key_action::key};
const key_event del{extended_key(scan::del), key_action::key};

TEST(key_decoder_limits, long_numbers_name_no_key_and_do_not_overflow) {
    struct case_ {
        const char* name;
        std::string bytes;
        std::vector<key_event> expected;
    };
    const case_ cases[] = {
        {"16 digits, then ~",          "\x1b[8888888888888888~",                         {}   },
        {"digits past int, then A",    "\x1b[99999999999A",                              {}   },
        {"leading zeros keep the key", "\x1b[000000000000003~",                          {del}},
        {"a key after the long one",   "\x1b[4294967297~\x1b[A",                         {up} },
        {"more than the kept params",  "\x1b[9999999999999999999999999999999999999999~", {}   },
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        key_decoder decoder;
        std::vector<key_event> keys;
        decoder.feed(c.bytes, keys);
        decoder.timeout(keys);
        EXPECT_EQ(keys, c.expected);
        EXPECT_FALSE(decoder.pending());
    }
}

// ESC [ and an endless run of parameter bytes once drove the parameter count
// past the int it was held in. The runs here are whole multiples of 256, so
// a counter that wraps instead of stopping would be back at 0 when the run
// ends and read the "3~" or "A" behind it as a key.
TEST(key_decoder_limits, a_parameter_run_longer_than_any_counter_is_read_and_ignored) {
    struct case_ {
        const char* name;
        char run_byte;
        std::size_t length;
        std::string end;  // empty: no final byte, then silence
    };
    const case_ cases[] = {
        {"256 digits, then 3~",         '1', 256,       "3~"},
        {"64 Ki digits, then A",        '9', 65536,     "A" },
        {"2 Mi separators, then 3~",    ';', 1u << 21,  "3~"},
        {"64 Ki intermediates, then A", '!', 65536,     "A" },
        {"64 Ki digits, no final byte", '5', 65536,     ""  },
        {"private marker run, then M",  '<', 256 * 257, "M" },
    };
    const std::string chunk(4096, 'x');
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        key_decoder decoder;
        std::vector<key_event> keys;
        decoder.feed("\x1b[", keys);
        const std::string run_chunk(chunk.size(), c.run_byte);
        for (std::size_t fed = 0; fed < c.length; fed += run_chunk.size())
            decoder.feed(std::string_view(run_chunk).substr(0, c.length - fed), keys);
        if (c.end.empty())
            decoder.timeout(keys);
        else
            decoder.feed(c.end, keys);
        EXPECT_TRUE(keys.empty()) << keys.size() << " keys from an over-long sequence";
        decoder.feed("\x1b[A", keys);  // the next key decodes as itself
        EXPECT_EQ(keys, std::vector<key_event>{up});
        EXPECT_FALSE(decoder.pending());
    }
}

}  // namespace
}  // namespace ravelbox
