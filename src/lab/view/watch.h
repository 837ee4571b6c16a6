// `ravelbox-lab watch`: one to four routines run live on the user's terminal,
// side by side, through the program's own terminal layer (its terminal
// session and every way out of it, the frame encoder, the key decoder, the
// frame pacer). The model (lab/view/watch_model.h) holds the runs and the keys'
// rules; this draws it.
#pragma once

#include "lab/run/lab_page.h"
#include "lab/view/watch_model.h"

namespace ravelbox::lab {

// Exit status: 0 after q, Esc, Ctrl-C or SIGINT; 1 when the terminal went
// away; 2 when there is no terminal to watch on. SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1 and every signal whose default ends the process end it by that
// signal, the terminal restored first; an exception leaves it restored.
int run_watch(const watch_request& request, const page_image& page);

}  // namespace ravelbox::lab
