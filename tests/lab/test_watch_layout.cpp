// The watch's panels on terminals of every kind of size: never cut, never
// overlapping, full where they fit and compact where only those fit, as
// many as fit with the focused one among them, a notice where none does.
#include <gtest/gtest.h>

#include <vector>

#include "lab/view/watch_layout.h"

namespace ravelbox::lab {
namespace {

constexpr panel_form full = panel_form::full;
constexpr panel_form compact = panel_form::compact;

struct layout_case {
    int columns;
    int rows;
    int panels;
    int focus;
    bool too_small;
    panel_form form;
    std::vector<panel_place> places;  // row, column, panel
    int help_row;
};

// clang-format off
const layout_case layout_cases[] = {
    // One panel: the program's own 80x25 holds the compact one; the full one
    // from 80x28 on.
    {80,  24, 1, 0, true,  full,    {},                                     -1},
    {79,  25, 1, 0, true,  full,    {},                                     -1},
    {80,  25, 1, 0, false, compact, {{0, 0, 0}},                            -1},
    {80,  27, 1, 0, false, compact, {{0, 0, 0}},                            26},  // a row to spare: the help line
    {80,  28, 1, 0, false, full,    {{0, 0, 0}},                            27},
    // Two: compact side by side a column apart, or stacked; full where they fit.
    {161, 25, 2, 0, false, compact, {{0, 0, 0}, {0, 81, 1}},                -1},
    {160, 25, 2, 1, false, compact, {{0, 0, 1}},                            -1},  // a column short: the focus alone
    {161, 28, 2, 0, false, full,    {{0, 0, 0}, {0, 81, 1}},                27},
    {160, 28, 2, 0, false, full,    {{0, 0, 0}},                            27},  // one either way: the full one
    {160, 28, 2, 1, false, full,    {{0, 0, 1}},                            27},
    {80,  50, 2, 0, false, compact, {{0, 0, 0}, {25, 0, 1}},                -1},
    {80,  54, 2, 0, false, compact, {{0, 0, 0}, {25, 0, 1}},                53},
    {80,  55, 2, 0, false, full,    {{0, 0, 0}, {27, 0, 1}},                54},
    {200, 60, 2, 0, false, full,    {{0, 0, 0}, {0, 81, 1}},                59},
    // Three and four: as many as fit, the focus's group shown, in order.
    {242, 28, 3, 0, false, full,    {{0, 0, 0}, {0, 81, 1}, {0, 162, 2}},   27},
    {161, 55, 3, 0, false, full,    {{0, 0, 0}, {0, 81, 1}, {27, 0, 2}},    54},
    {161, 55, 4, 0, false, full,    {{0, 0, 0}, {0, 81, 1}, {27, 0, 2}, {27, 81, 3}}, 54},
    {170, 32, 4, 0, false, full,    {{0, 0, 0}, {0, 81, 1}},                31},
    {170, 32, 4, 1, false, full,    {{0, 0, 0}, {0, 81, 1}},                31},
    {170, 32, 4, 2, false, full,    {{0, 0, 2}, {0, 81, 3}},                31},
    {170, 32, 4, 3, false, full,    {{0, 0, 2}, {0, 81, 3}},                31},
    {170, 32, 3, 2, false, full,    {{0, 0, 1}, {0, 81, 2}},                31},  // the last group filled up
    {322, 25, 4, 0, false, compact, {{0, 0, 0}, {0, 81, 1}, {0, 162, 2}},   -1},
    {322, 25, 4, 3, false, compact, {{0, 0, 1}, {0, 81, 2}, {0, 162, 3}},   -1},
    {323, 25, 4, 0, false, compact, {{0, 0, 0}, {0, 81, 1}, {0, 162, 2}, {0, 243, 3}}, -1},
    {161, 50, 4, 0, false, compact, {{0, 0, 0}, {0, 81, 1}, {25, 0, 2}, {25, 81, 3}}, -1},
    {323, 28, 4, 0, false, full,    {{0, 0, 0}, {0, 81, 1}, {0, 162, 2}, {0, 243, 3}}, 27},
    {322, 28, 4, 3, false, full,    {{0, 0, 1}, {0, 81, 2}, {0, 162, 3}},   27},
    {80, 100, 4, 0, false, compact, {{0, 0, 0}, {25, 0, 1}, {50, 0, 2}, {75, 0, 3}}, -1},
    {80, 109, 4, 0, false, full,    {{0, 0, 0}, {27, 0, 1}, {54, 0, 2}, {81, 0, 3}}, 108},
};
// clang-format on

TEST(watch_layout, the_panels_stand_where_the_table_says) {
    for (const layout_case& c : layout_cases) {
        const watch_layout l = lay_out(c.columns, c.rows, c.panels, c.focus);
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", " +
                                  std::to_string(c.panels) + " panels, focus " +
                                  std::to_string(c.focus);
        EXPECT_EQ(l.too_small, c.too_small) << where;
        ASSERT_EQ(l.places.size(), c.places.size()) << where;
        if (c.too_small) {
            EXPECT_EQ(l.need_columns, 80) << where;
            EXPECT_EQ(l.need_rows, 25) << where;
            continue;
        }
        EXPECT_EQ(l.form, c.form) << where;
        EXPECT_EQ(l.some_hidden, static_cast<int>(c.places.size()) < c.panels) << where;
        EXPECT_EQ(l.help_row, c.help_row) << where;
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            EXPECT_EQ(l.places[k].row, c.places[k].row) << where << ", place " << k;
            EXPECT_EQ(l.places[k].column, c.places[k].column) << where << ", place " << k;
            EXPECT_EQ(l.places[k].panel, c.places[k].panel) << where << ", place " << k;
        }
    }
}

bool apart(panel_place p, panel_place q, int columns, const panel_form_row& f) {
    return p.column + columns <= q.column || q.column + columns <= p.column ||
           p.row + f.rows <= q.row || q.row + f.rows <= p.row;
}

// Every size up to a large terminal and every focus, with code panes wanted
// and without: whatever is shown (a panel and its pane) lies inside it,
// above the help line, no two share a cell, the focus is among them, in the
// panels' order; panes change neither the form nor how many are shown.
TEST(watch_layout, no_size_cuts_or_overlaps_a_panel_or_hides_the_focus) {
    for (int panels = 1; panels <= most_panels; ++panels)
        for (int focus = 0; focus < panels; ++focus)
            for (int columns = 1; columns <= 340; columns += 3)
                for (int rows = 1; rows <= 120; rows += 2)
                    for (const int pane : {0, code_pane_columns}) {
                        const watch_layout l = lay_out(columns, rows, panels, focus, pane);
                        const panel_form_row& f = form_of(l.form);
                        const int width = f.columns + (l.panes ? 1 + code_pane_columns : 0);
                        if (pane > 0) {
                            const watch_layout plain = lay_out(columns, rows, panels, focus);
                            ASSERT_EQ(l.places.size(), plain.places.size())
                                << columns << "x" << rows;
                            ASSERT_EQ(l.form, plain.form);
                            ASSERT_EQ(l.places.empty() ? 0 : l.places.back().row,
                                      plain.places.empty() ? 0 : plain.places.back().row);
                        }
                        const int bottom = l.help_row >= 0 ? l.help_row : rows;
                        bool focus_shown = false;
                        for (std::size_t a = 0; a < l.places.size(); ++a) {
                            const panel_place p = l.places[a];
                            ASSERT_LE(p.column + width, columns);
                            ASSERT_LE(p.row + f.rows, bottom);
                            if (a > 0) {
                                ASSERT_EQ(p.panel, l.places[a - 1].panel + 1);
                            }
                            focus_shown = focus_shown || p.panel == focus;
                            for (std::size_t b = a + 1; b < l.places.size(); ++b)
                                ASSERT_TRUE(apart(p, l.places[b], width, f))
                                    << columns << "x" << rows;
                        }
                        ASSERT_EQ(l.too_small, columns < 80 || rows < 25) << columns << "x" << rows;
                        if (l.too_small) continue;
                        EXPECT_TRUE(focus_shown) << columns << "x" << rows << ", focus " << focus;
                        EXPECT_EQ(l.some_hidden, static_cast<int>(l.places.size()) < panels);
                        if (f.help_line) {
                            EXPECT_EQ(l.help_row, rows - 1);
                        }
                    }
}

// A code pane beside each panel only where as many panels stand side by
// side with their panes; elsewhere the panels stand as they would without.
TEST(watch_layout, a_code_pane_stands_beside_each_panel_where_all_have_room) {
    const int wide = panel_columns + 1 + code_pane_columns;
    struct pane_case {
        int columns;
        int rows;
        int panels;
        bool panes;
        std::vector<int> columns_at;
    };
    // clang-format off
    const pane_case cases[] = {
        {wide,         28, 1, true,  {0}},
        {wide - 1,     28, 1, false, {0}},
        {wide,         25, 1, true,  {0}},          // compact, its pane beside it
        {2 * wide + 1, 28, 2, true,  {0, wide + 1}},
        {2 * wide,     28, 2, false, {0, 81}},
        {wide,         55, 2, true,  {0, 0}},
        {200,          60, 2, false, {0, 81}},      // two side by side stay so: no pane stacks them
    };
    // clang-format on
    for (const pane_case& c : cases) {
        const watch_layout l = lay_out(c.columns, c.rows, c.panels, 0, code_pane_columns);
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        EXPECT_EQ(l.panes, c.panes) << where;
        ASSERT_EQ(l.places.size(), c.columns_at.size()) << where;
        for (std::size_t k = 0; k < c.columns_at.size(); ++k)
            EXPECT_EQ(l.places[k].column, c.columns_at[k]) << where << ", panel " << k;
    }
}

}  // namespace
}  // namespace ravelbox::lab
