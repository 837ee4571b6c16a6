// The lesson page: one self-contained HTML file that plays a run, or a race
// of up to four routines, exactly as the lab's observed page recorded it; the
// player (web/) is built in, and below the panels stand `compare`'s table and
// the growth plot of the routines shown.
#pragma once

#include <string>

#include "lab/outputs/lesson_data.h"

namespace ravelbox::lab {

std::string lesson_html(const lesson_request& request);

// Text for HTML: & < > and quotes as entities.
std::string html_text(const std::string& text);

}  // namespace ravelbox::lab
