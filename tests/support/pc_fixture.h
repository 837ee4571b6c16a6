// A fresh headless PC for every test: blank screen, empty vector table and
// keyboard, break flag and tick counter at 0.
#pragma once

#include <gtest/gtest.h>

#include "sorts/tick_break.h"
#include "support/headless.h"

namespace ravelbox {

class pc_test : public ::testing::Test {
  protected:
    headless_machine machine;  // starts from reset_pc_state()
};

}  // namespace ravelbox
