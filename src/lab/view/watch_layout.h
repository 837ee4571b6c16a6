// Where the watch's panels stand on a terminal of a given size: a pure
// function, so that every size is tested as a table. A panel is the page
// (80x24) with its title above and two lines below; the help line takes the
// terminal's last row. Panels never overlap, never cross the terminal's
// edge, and are never cut: where not all fit, one is shown at a time, and
// where not even one fits, the terminal is too small.
#pragma once

#include <vector>

namespace ravelbox::lab {

constexpr int panel_columns = 80;
constexpr int panel_rows = 1 + 24 + 2;  // title, page, counts, last operation
constexpr int most_panels = 4;
// The routine's code beside each panel, where the terminal has room for it.
constexpr int code_pane_columns = 48;

struct panel_place {
    int row;
    int column;
};

struct watch_layout {
    bool too_small = false;
    bool one_at_a_time = false;       // only the focused panel is shown
    std::vector<panel_place> places;  // one per panel shown
    bool panes = false;               // a code pane stands right of each panel
    int help_row = 0;
    // The least terminal for one panel, for the size notice.
    int need_columns = panel_columns;
    int need_rows = panel_rows + 1;
};

// pane_columns: the width of a code pane wanted beside each panel (0: none);
// given only where every panel shows with its pane.
watch_layout lay_out(int columns, int rows, int panels, int pane_columns = 0);

}  // namespace ravelbox::lab
