// The tables of the user's choices refuse to build with a row missing or half
// filled in: the checks that guard the real tables, tried on broken copies.
// And the menus show what the rows say.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "page/page_choices.h"
#include "page/text_filter.h"
#include "ui/menu.h"

namespace ravelbox {
namespace {

// A copy of the filter rows with one fault made in it.
struct broken_filters {
    filter_row rows[filter_count];
    int count = filter_count;
};

template <class Fault>
constexpr broken_filters with(Fault fault) {
    broken_filters b{};
    for (int i = 0; i < filter_count; ++i) b.rows[i] = filter_table[i];
    fault(b);
    return b;
}

constexpr bool whole(const broken_filters& b) {
    return filter_rows_whole(b.rows, b.count);
}

static_assert(whole(with([](broken_filters&) {})), "the copy itself is whole");
// A filter without a status suffix.
static_assert(!whole(with([](broken_filters& b) { b.rows[4].status_suffix = nullptr; })));
// The last filter without its row.
static_assert(!whole(with([](broken_filters& b) { --b.count; })));
// A row without its help, or without a name.
static_assert(!whole(with([](broken_filters& b) { b.rows[2].help = nullptr; })));
static_assert(!whole(with([](broken_filters& b) { b.rows[8].code_name = ""; })));
// Two rows the wrong way round: the menu item would not be the filter.
static_assert(!whole(with([](broken_filters& b) {
    const filter_row first = b.rows[1];
    b.rows[1] = b.rows[2];
    b.rows[2] = first;
})));
// A filter that admits every byte, or a suffix on "no filter".
static_assert(!whole(with([](broken_filters& b) { b.rows[7].admits = 0; })));
static_assert(!whole(with([](broken_filters& b) { b.rows[0].status_suffix = "; text"; })));

// A row written without its last column leaves it empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr filter_row short_row = {text_filter::numeric, "numeric", "numeric", char_class::digit,
                                  "Sample text will contain digits 0-9."};
#pragma GCC diagnostic pop
static_assert(short_row.status_suffix == nullptr);
static_assert(!whole(with([](broken_filters& b) { b.rows[4] = short_row; })));

constexpr slow_motion_row slow_rows_without_a_label[] = {
    {"1",     0},
    {"2",     1},
    {nullptr, 2}
};
constexpr slow_motion_row slow_rows_out_of_order[] = {
    {"1", 0},
    {"4", 2},
    {"2", 1}
};
static_assert(!slow_motion_rows_whole(slow_rows_without_a_label, 3));
static_assert(!slow_motion_rows_whole(slow_rows_out_of_order, 3));
static_assert(!colour_rows_whole(colour_table, colour_count - 1), "a colour missing");

TEST(choice_tables, the_menus_show_the_rows) {
    ASSERT_EQ(filter_menu.item_count, std::size(filter_table));
    for (int i = 0; i < filter_count; ++i) {
        EXPECT_STREQ(filter_menu.names[i], filter_table[i].name);
        EXPECT_STREQ(filter_menu.help[i], filter_table[i].help);
    }
    ASSERT_EQ(slow_menu.item_count, std::size(slow_motion_table));
    for (int i = 0; i < slow_motion_count; ++i)
        EXPECT_STREQ(slow_menu.names[i], slow_motion_table[i].label);
    ASSERT_EQ(text_color_menu.item_count, std::size(colour_table));
    ASSERT_EQ(background_menu.item_count, 8);
    for (int i = 0; i < colour_count; ++i) {
        EXPECT_STREQ(text_color_menu.names[i], colour_table[i].name);
        EXPECT_EQ(text_color_menu.colors[i], colour_table[i].text_item);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(background_menu.colors[i], colour_table[i].background_item);
}

TEST(choice_tables, names_find_their_rows) {
    for (const filter_row& row : filter_table) {
        EXPECT_EQ(find_filter_row(row.name), &row);
        EXPECT_EQ(find_filter_row(row.code_name), &row);
    }
    EXPECT_EQ(find_filter_row("digits"), nullptr);
    EXPECT_EQ(find_filter_row(""), nullptr);
    for (const slow_motion_row& row : slow_motion_table) {
        EXPECT_EQ(find_slow_motion(row.label), &row);
        EXPECT_EQ(slow_motion_of_factor(row.factor), &row);
    }
    EXPECT_EQ(find_slow_motion("3"), nullptr);
    EXPECT_EQ(slow_motion_of_factor(3), nullptr);
}

}  // namespace
}  // namespace ravelbox
