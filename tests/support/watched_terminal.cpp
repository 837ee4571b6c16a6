/*
 * Starts the terminal's draining, then the display, then the screen watch, and ends them in the
 * reverse order.
 */
#include "support/watched_terminal.h"

namespace ravelbox {

watched_terminal::watched_terminal() {
    if (terminal_.master < 0) throw std::runtime_error("openpty failed");
    terminal_.start_draining();
    display_.start(terminal_.slave, colour_mode::ansi16);
    watch_.emplace();
}

watched_terminal::~watched_terminal() {
    watch_.reset();
    display_.stop();
    terminal_.stop_draining();
}

}  // namespace ravelbox
