// The page most lab tests start from: the program's first random page, as
// the lab loads it with no page options.
#pragma once

#include <gtest/gtest.h>

#include "lab/run/lab_page.h"

namespace ravelbox::lab {

inline page_image first_page() {
    page_image page;
    EXPECT_TRUE(load_page({}, page));
    return page;
}

}  // namespace ravelbox::lab
