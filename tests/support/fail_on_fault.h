// A fault of the test support's virtual terminal fails the running test.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace ravelbox::testing {

inline void fail_on_fault(std::string_view what) {
    ADD_FAILURE() << what;
}

}  // namespace ravelbox::testing
