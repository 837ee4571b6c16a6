// The services' state, in one place, with one reset to the state a program
// finds when it starts: the screen library's colours and the console's
// half-read key. The heap and the BIOS keep none: the memory and the record of
// video calls are the machine's.
#pragma once

namespace ravelbox {

struct service_state {
    int text_color = 7;  // the screen library's colours: light gray on black
    int background_color = 0;
    int pending_scan = -1;  // the console's second half of an extended key, if >= 0
};

extern service_state services;

void reset_services();

}  // namespace ravelbox
