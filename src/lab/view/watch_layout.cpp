#include "lab/view/watch_layout.h"

namespace ravelbox::lab {

namespace {

// Side by side panels are a column apart, so that two pages do not run into one another.
constexpr int gap = 1;

int width_of(int across) {
    return across * panel_columns + (across - 1) * gap;
}

}  // namespace

watch_layout lay_out(int columns, int rows, int panels) {
    watch_layout layout;
    layout.help_row = rows - 1;
    if (columns < layout.need_columns || rows < layout.need_rows || panels < 1) {
        layout.too_small = true;
        return layout;
    }
    // The most panels side by side first, so that a wide terminal races them
    // on one line; then fewer across and more rows.
    for (int across = panels; across >= 1; --across) {
        const int down = (panels + across - 1) / across;
        if (width_of(across) > columns || down * panel_rows + 1 > rows) continue;
        for (int k = 0; k < panels; ++k)
            layout.places.push_back({k / across * panel_rows, k % across * (panel_columns + gap)});
        return layout;
    }
    layout.one_at_a_time = true;
    layout.places.push_back({0, 0});
    return layout;
}

}  // namespace ravelbox::lab
