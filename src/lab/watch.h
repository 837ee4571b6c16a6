// `ravelbox-lab watch`: one to four routines run live on the user's terminal,
// side by side, through the program's own terminal layer (frame encoder, key
// decoder, raw mode and every way out of it, the frame pacer). The model
// (lab/watch_model.h) holds the runs and the keys' rules; this draws it.
#pragma once

#include "lab/lab_page.h"
#include "lab/watch_model.h"

namespace ravelbox::lab {

// Exit status: 0 after q, Esc or Ctrl-C; 2 when there is no terminal to watch on.
int run_watch(const watch_request& request, const page_image& page);

}  // namespace ravelbox::lab
