// The algorithm table: each row runs its own routine, and its texts fit the
// menu and the help line.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sorts/algorithm_table.h"
#include "support/pc_fixture.h"
#include "support/sort_harness.h"

namespace ravelbox {
namespace {

using algorithm_table_rows = pc_test;

// A row's routine on the screen and its plain twin are one template on two
// views: both leave the same page, and a break from the third step on leaves
// the screen part-way, where routines differ.
TEST_F(algorithm_table_rows, the_routine_and_its_plain_twin_leave_the_same_page) {
    const std::string chars = random_chars(1920, 5);
    for (const algorithm_row& row : algorithm_table) {
        test_page screen(chars, 0x1E);
        std::vector<std::uint8_t> plain(2 * chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            plain[2 * i] = static_cast<std::uint8_t>(chars[i]);
            plain[2 * i + 1] = 0x1E;
        }
        row.routine(screen.ref(), screen.count(), 0);
        row.plain(plain.data(), screen.count());
        std::string plain_chars;
        for (std::size_t i = 0; i < plain.size(); i += 2)
            plain_chars.push_back(static_cast<char>(plain[i]));
        EXPECT_EQ(screen.chars(), plain_chars) << row.code_name;
    }
}

// An unslowed run takes a view of its own, whose checkpoint is only the load
// of the break flag: a break already up stops it at its first checkpoint,
// leaving the very page a slowed run leaves, short of the sorted one.
TEST_F(algorithm_table_rows, an_unslowed_run_stops_at_its_first_checkpoint_as_a_slowed_one) {
    const std::string chars = random_chars(1920, 8);
    for (const algorithm_row& row : algorithm_table) {
        SCOPED_TRACE(row.code_name);
        test_page sorted(chars, 0x1E), slowed(chars, 0x1E), unslowed(chars, 0x1E);
        break_flag.store(0);
        row.routine(sorted.ref(), sorted.count(), 0);
        break_flag.store(1);
        row.routine(slowed.ref(), slowed.count(), 1);
        row.routine(unslowed.ref(), unslowed.count(), 0);
        break_flag.store(0);
        EXPECT_EQ(unslowed.chars(), slowed.chars());
        EXPECT_EQ(unslowed.attributes(), slowed.attributes());
        if (row.key != sort_key::none) {
            EXPECT_NE(unslowed.chars(), sorted.chars());
        }
    }
}

TEST(algorithm_table_lookup, finds_a_row_by_its_menu_name_or_its_code_name) {
    for (const algorithm_row& row : algorithm_table) {
        EXPECT_EQ(find_algorithm(row.name), &row);
        EXPECT_EQ(find_algorithm(row.code_name), &row);
    }
    EXPECT_EQ(find_algorithm("bogo sort"), nullptr);
    EXPECT_EQ(find_algorithm(""), nullptr);
}

TEST(algorithm_table_texts, fit_the_menu_and_the_help_line) {
    for (int index = 0; index < algorithm_count; ++index) {
        EXPECT_LE(std::strlen(algorithm_names[index]), 21u) << "row " << index;
        EXPECT_LE(std::strlen(algorithm_help[index]), 77u) << "row " << index;
        EXPECT_EQ(algorithm_colors[index], 0x97) << "row " << index;
        EXPECT_NE(algorithm_table[index].routine, nullptr) << "row " << index;
    }
}

}  // namespace
}  // namespace ravelbox
