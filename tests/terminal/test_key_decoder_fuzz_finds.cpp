// Sequences the fuzzer found: the decoder must read them whole, without
// undefined behaviour, and be itself again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace ravelbox {
namespace {

TEST(key_decoder_limits, long_numbers_name_no_key_and_do_not_overflow) {
    struct case_ {
        const char* name;
        std::string bytes;
        std::vector<key_event> expected;
    };
    const key_event up{extended_key(scan::up), false};
    const key_event del{extended_key(scan::del), false};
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

}  // namespace
}  // namespace ravelbox
