// Ctrl-Break and timer-tick services. The two handlers are what the vector
// table's entries of interrupts 1Bh and 1Ch point at while the program runs;
// the break flag they set and `step` are in sorts/sort_contract.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/devices/interrupts.h"
#include "sorts/sort_contract.h"
#include "sorts/sort_state.h"

namespace ravelbox {

// Installs both handlers, keeping the entries they replace (1Bh, then 1Ch).
void hook_vectors();
// Puts the kept entries back: 1Bh first, then 1Ch.
void unhook_vectors();

void break_handler();
void tick_handler();

}  // namespace ravelbox
