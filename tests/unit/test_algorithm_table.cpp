// The algorithm table: each row runs its own routine, and its texts fit the
// menu and the help line.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "pc_fixture.h"
#include "runner/algorithm_table.h"
#include "sort_harness.h"
#include "sorts/sorts.h"

namespace ravelbox {
namespace {

// clang-format off
const sort_routine expected_routines[algorithm_count] = {
    radix_exchange, quicksort, quicker_quicksort, median_of_3_quicksort, singleton_sort,
    heap_sort, treesort_3, shell_sort_1, shell_sort_2, simple_sifting, straight_insertion,
    shuttle_sort, bubble_sort, your_sort,
};
// clang-format on

using algorithm_table = pc_test;

// Compared by what they do to a page, so that a row calling another row's
// routine shows even where two routines would leave the same order: each
// break from the third step on leaves the page part-way, where routines differ.
TEST_F(algorithm_table, every_row_runs_the_routine_of_its_row) {
    const std::string chars = random_chars(1920, 5);
    for (int index = 0; index < algorithm_count; ++index) {
        for (long break_from : {0L, 3L}) {
            test_page through_table(chars, 0x1E);
            test_page direct(chars, 0x1E);
            long table_calls = 0;
            long direct_calls = 0;
            {
                break_flag.store(0);
                step_watch watch(machine, break_from);
                algorithm_routines[index](through_table.ref(), through_table.count(), 1);
                table_calls = watch.calls;
            }
            {
                break_flag.store(0);
                step_watch watch(machine, break_from);
                expected_routines[index](direct.ref(), direct.count(), 1);
                direct_calls = watch.calls;
            }
            machine.on_delay = nullptr;
            EXPECT_EQ(through_table.chars(), direct.chars()) << "row " << index;
            EXPECT_EQ(through_table.attributes(), direct.attributes()) << "row " << index;
            EXPECT_EQ(table_calls, direct_calls) << "row " << index;
        }
    }
}

TEST(algorithm_table_texts, fit_the_menu_and_the_help_line) {
    for (int index = 0; index < algorithm_count; ++index) {
        EXPECT_LE(std::strlen(algorithm_names[index]), 21u) << "row " << index;
        EXPECT_LE(std::strlen(algorithm_help[index]), 77u) << "row " << index;
        EXPECT_EQ(algorithm_colors[index], 0x97) << "row " << index;
        EXPECT_NE(algorithm_routines[index], nullptr) << "row " << index;
    }
}

}  // namespace
}  // namespace ravelbox
