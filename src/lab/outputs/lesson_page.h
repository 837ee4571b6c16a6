// The lesson page: one self-contained HTML file that plays a run, or a race
// of up to four routines, exactly as the lab's observed page recorded it; the
// player (web/) is built in, and below the panels stand `compare`'s table and
// the growth plot of the routines shown.
#pragma once

#include <string>
#include <vector>

#include "lab/outputs/compare.h"
#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/view/watch.h"
#include "page/page_choices.h"

namespace ravelbox::lab {

struct lesson_request {
    std::vector<held_run> runs;  // 1 to 4, in the panels' order
    page_choice choice;
    int count = page_cells;
    const page_image* start = nullptr;  // the page the runs start from
    watch_pace pace = watch_pace::program;
    const slow_motion_row* slow = nullptr;  // the pause of a checkpoint at pace program
    std::string table;                      // compare's table, as text
    std::string plot;                       // the growth plot, SVG
};

std::string lesson_html(const lesson_request& request);

// Text for HTML: & < > and quotes as entities.
std::string html_text(const std::string& text);

// Standard base64, padded.
std::string base64(std::string_view bytes);

}  // namespace ravelbox::lab
