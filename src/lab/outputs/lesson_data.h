// The lesson page's data: its runs, the view's rules and the sound's, the
// start page and what it was made from, as the JSON the player reads. The
// lab writes it into the page (lab/outputs/lesson_page.h), and the page's
// own WebAssembly writes it again for a page of the learner's own
// (lab/outputs/own_page.h), by this one code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/view/watch_model.h"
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

// The request for `routines` on `page` made from `choice`, their runs held:
// what every lesson page starts from (the table and the plot left to add).
lesson_request lesson_of(const std::vector<const algorithm_row*>& routines,
                         const page_choice& choice, int count, const page_image& page,
                         watch_pace pace, const slow_motion_row& slow);

// "Ravelbox lesson: quicksort and heapsort on random page 1, 300 cells":
// the page's title and heading, which its data carries too.
std::string lesson_title(const lesson_request& request);

// The page's data, as JSON safe inside a script element.
std::string lesson_json(const lesson_request& request);

// Standard base64, padded.
std::string base64(std::string_view bytes);

}  // namespace ravelbox::lab
