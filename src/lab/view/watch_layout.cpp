#include "lab/view/watch_layout.h"

#include <algorithm>

namespace ravelbox::lab {

// clang-format off
const panel_form_row panel_forms[2] = {
    {panel_form::full,    panel_columns, panel_rows, 1, true },
    {panel_form::compact, panel_columns, page_rows + 1, 0, false},
};
// clang-format on

namespace {

// Side by side panels are a column apart, so that two pages do not run into one another.
constexpr int gap = 1;

int across_max(int width, int columns) {
    return (columns + gap) / (width + gap);
}

int down_max(const panel_form_row& f, int rows) {
    return (rows - (f.help_line ? 1 : 0)) / f.rows;
}

int fitting(const panel_form_row& f, int columns, int rows, int panels) {
    return std::clamp(across_max(f.columns, columns) * std::max(down_max(f, rows), 0), 0, panels);
}

}  // namespace

const panel_form_row& form_of(panel_form form) {
    return panel_forms[static_cast<int>(form)];
}

watch_layout lay_out(int columns, int rows, int panels, int focus, int pane_columns) {
    watch_layout layout;
    const panel_form_row* best = nullptr;
    int shown = 0;
    for (const panel_form_row& f : panel_forms)
        if (const int n = fitting(f, columns, rows, panels); n > shown) best = &f, shown = n;
    if (best == nullptr) {
        layout.too_small = true;
        return layout;
    }
    // The most side by side first, so that a wide terminal races them on one
    // line; the focus's group of `shown` in the panels' order, the last group
    // filled up from the one before.
    const int across = std::min(shown, across_max(best->columns, columns));
    const int down = (shown + across - 1) / across;
    // A panel and its pane as one wider panel, where as many stand side by
    // side: the panes are an addition, never a reason to stack or to hide.
    int width = best->columns;
    if (pane_columns > 0 && across_max(width + gap + pane_columns, columns) >= across) {
        width += gap + pane_columns;
        layout.panes = true;
    }
    const int at = std::clamp(focus, 0, panels - 1);
    const int first = std::min(at - at % shown, panels - shown);
    for (int i = 0; i < shown; ++i)
        layout.places.push_back({i / across * best->rows, i % across * (width + gap), first + i});
    layout.form = best->form;
    layout.some_hidden = shown < panels;
    if (best->help_line || down * best->rows < rows) layout.help_row = rows - 1;
    return layout;
}

}  // namespace ravelbox::lab
