#include "lab/view/watch_layout.h"

namespace ravelbox::lab {

namespace {

// Side by side panels are a column apart, so that two pages do not run into one another.
constexpr int gap = 1;

int width_of(int across, int width = panel_columns) {
    return across * width + (across - 1) * gap;
}

// Every panel placed, each `width` wide, when they all fit.
// The most panels side by side first, so that a wide terminal races them
// on one line; then fewer across and more rows.
bool place_all(watch_layout& layout, int columns, int rows, int panels, int width) {
    for (int across = panels; across >= 1; --across) {
        const int down = (panels + across - 1) / across;
        if (width_of(across, width) > columns || down * panel_rows + 1 > rows) continue;
        for (int k = 0; k < panels; ++k)
            layout.places.push_back({k / across * panel_rows, k % across * (width + gap)});
        return true;
    }
    return false;
}

}  // namespace

watch_layout lay_out(int columns, int rows, int panels, int pane_columns) {
    watch_layout layout;
    layout.help_row = rows - 1;
    if (columns < layout.need_columns || rows < layout.need_rows || panels < 1) {
        layout.too_small = true;
        return layout;
    }
    if (!place_all(layout, columns, rows, panels, panel_columns)) {
        layout.one_at_a_time = true;
        layout.places.push_back({0, 0});
        return layout;
    }
    // A panel and its pane as one wider panel, where that moves no panel to
    // another row: the panes are an addition, never a reason to stack.
    watch_layout wide = layout;
    wide.places.clear();
    wide.panes = pane_columns > 0 &&
                 place_all(wide, columns, rows, panels, panel_columns + gap + pane_columns) &&
                 wide.places.back().row == layout.places.back().row;
    return wide.panes ? wide : layout;
}

}  // namespace ravelbox::lab
