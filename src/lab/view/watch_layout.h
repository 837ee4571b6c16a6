// Where the watch's panels stand on a terminal of a given size: a pure
// function, so that every size is tested as a table. A panel comes in one of
// the forms of `panel_forms`: the full one (the page with its title above and
// two lines below, the help line on the terminal's last row) or the compact
// one (the page and one line under it, the 80x25 the program itself needs).
// Panels never overlap, never cross the terminal's edge, and are never cut:
// where not all fit, as many as fit are shown, the focused one among them,
// and where not even one fits, the terminal is too small.
#pragma once

#include <vector>

namespace ravelbox::lab {

constexpr int panel_columns = 80;
constexpr int page_rows = 24;
constexpr int panel_rows = 1 + page_rows + 2;  // the full form: title, page, counts, last operation
constexpr int most_panels = 4;
// The routine's code beside each panel, where the terminal has room for it.
constexpr int code_pane_columns = 48;

enum class panel_form { full, compact };

struct panel_form_row {
    panel_form form;
    int columns;
    int rows;
    int page_row;    // the page's first row within the panel
    bool help_line;  // needs the help line under the panels (else takes a spare row for it)
};
// In the order preferred where as many panels fit in either.
extern const panel_form_row panel_forms[2];

struct panel_place {
    int row;
    int column;
    int panel = 0;  // which of the panels asked for stands here
};

struct watch_layout {
    bool too_small = false;
    panel_form form = panel_form::full;
    bool some_hidden = false;         // fewer shown than asked for: Tab brings the others
    std::vector<panel_place> places;  // one per panel shown, in the panels' order
    int help_row = -1;                // -1: no help line
    bool panes = false;               // a code pane stands right of each panel shown
    // The least terminal for one panel, for the size notice.
    int need_columns = panel_columns;
    int need_rows = page_rows + 1;  // the compact form's
};

const panel_form_row& form_of(panel_form form);

// `focus` is the panel that must be among those shown; pane_columns: the
// width of a code pane wanted beside each panel (0: none), given only where
// as many panels stand side by side with their panes.
watch_layout lay_out(int columns, int rows, int panels, int focus = 0, int pane_columns = 0);

}  // namespace ravelbox::lab
