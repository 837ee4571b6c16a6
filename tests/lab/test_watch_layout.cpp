// The watch's panels on terminals of every kind of size: never cut, never
// overlapping, one at a time where not all fit, a notice where none does.
#include <gtest/gtest.h>

#include <vector>

#include "lab/view/watch_layout.h"

namespace ravelbox::lab {
namespace {

struct layout_case {
    int columns;
    int rows;
    int panels;
    bool too_small;
    bool one_at_a_time;
    std::vector<panel_place> places;
};

// clang-format off
const layout_case layout_cases[] = {
    {80,  28, 1, false, false, {{0, 0}}},
    {79,  28, 1, true,  false, {}},
    {80,  27, 1, true,  false, {}},
    {80,  25, 2, true,  false, {}},
    {161, 28, 2, false, false, {{0, 0}, {0, 81}}},
    {160, 28, 2, false, true,  {{0, 0}}},   // a column short of two side by side
    {80,  55, 2, false, false, {{0, 0}, {27, 0}}},
    {80,  54, 2, false, true,  {{0, 0}}},
    {200, 60, 2, false, false, {{0, 0}, {0, 81}}},
    {242, 28, 3, false, false, {{0, 0}, {0, 81}, {0, 162}}},
    {161, 55, 3, false, false, {{0, 0}, {0, 81}, {27, 0}}},
    {161, 55, 4, false, false, {{0, 0}, {0, 81}, {27, 0}, {27, 81}}},
    {323, 28, 4, false, false, {{0, 0}, {0, 81}, {0, 162}, {0, 243}}},
    {322, 28, 4, false, true,  {{0, 0}}},
    {80, 109, 4, false, false, {{0, 0}, {27, 0}, {54, 0}, {81, 0}}},
};
// clang-format on

TEST(watch_layout, the_panels_stand_where_the_table_says) {
    for (const layout_case& c : layout_cases) {
        const watch_layout l = lay_out(c.columns, c.rows, c.panels);
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", " +
                                  std::to_string(c.panels) + " panels";
        EXPECT_EQ(l.too_small, c.too_small) << where;
        EXPECT_EQ(l.one_at_a_time, c.one_at_a_time) << where;
        ASSERT_EQ(l.places.size(), c.places.size()) << where;
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            EXPECT_EQ(l.places[k].row, c.places[k].row) << where << ", panel " << k;
            EXPECT_EQ(l.places[k].column, c.places[k].column) << where << ", panel " << k;
        }
        if (!l.too_small) {
            EXPECT_EQ(l.help_row, c.rows - 1) << where;
        }
    }
}

// A code pane beside each panel only where every panel shows with its
// own; elsewhere the panels stand as they would without.
TEST(watch_layout, a_code_pane_stands_beside_each_panel_where_all_have_room) {
    const int wide = panel_columns + 1 + code_pane_columns;
    // clang-format off
    const layout_case cases[] = {
        {wide,             28, 1, false, false, {{0, 0}}},
        {wide - 1,         28, 1, false, false, {{0, 0}}},
        {2 * wide + 1,     28, 2, false, false, {{0, 0}, {0, wide + 1}}},
        {2 * wide,         28, 2, false, false, {{0, 0}, {0, 81}}},
        {wide,             55, 2, false, false, {{0, 0}, {27, 0}}},
        {wide,             54, 2, false, true,  {{0, 0}}},
        // Two side by side without panes stay so: no pane stacks them.
        {200,              60, 2, false, false, {{0, 0}, {0, 81}}},
    };
    // clang-format on
    const bool panes[] = {true, false, true, false, true, false, false};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const layout_case& c = cases[i];
        const watch_layout l = lay_out(c.columns, c.rows, c.panels, code_pane_columns);
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        EXPECT_EQ(l.panes, panes[i]) << where;
        EXPECT_EQ(l.one_at_a_time, c.one_at_a_time) << where;
        ASSERT_EQ(l.places.size(), c.places.size()) << where;
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            EXPECT_EQ(l.places[k].row, c.places[k].row) << where << ", panel " << k;
            EXPECT_EQ(l.places[k].column, c.places[k].column) << where << ", panel " << k;
        }
    }
}

// Every size up to a large terminal, with code panes wanted or not:
// whatever is shown lies inside it, above the help line, and no two
// panels (each with its pane) share a cell.
TEST(watch_layout, no_size_cuts_or_overlaps_a_panel) {
    for (const int pane : {0, code_pane_columns})
        for (int panels = 1; panels <= most_panels; ++panels)
            for (int columns = 1; columns <= 340; columns += 3)
                for (int rows = 1; rows <= 120; rows += 2) {
                    const watch_layout l = lay_out(columns, rows, panels, pane);
                    const int width = panel_columns + (l.panes ? 1 + pane : 0);
                    EXPECT_TRUE(!l.panes || pane > 0);
                    for (std::size_t a = 0; a < l.places.size(); ++a) {
                        const panel_place p = l.places[a];
                        ASSERT_LE(p.column + width, columns);
                        ASSERT_LE(p.row + panel_rows, l.help_row);
                        for (std::size_t b = a + 1; b < l.places.size(); ++b) {
                            const panel_place q = l.places[b];
                            const bool apart =
                                p.column + width <= q.column || q.column + width <= p.column ||
                                p.row + panel_rows <= q.row || q.row + panel_rows <= p.row;
                            ASSERT_TRUE(apart) << columns << "x" << rows;
                        }
                    }
                    EXPECT_EQ(l.too_small, l.places.empty());
                    if (!l.one_at_a_time && !l.too_small) {
                        EXPECT_EQ(l.places.size(), static_cast<std::size_t>(panels));
                    }
                }
}

}  // namespace
}  // namespace ravelbox::lab
