#include "sorts/tick_break.h"

#include "pc/devices/machine.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

sort_state sorting;

page_ref screen_page() {
    return video_ram.data();
}

void reset_sorting() {
    break_flag.store(0, std::memory_order_relaxed);
    tick_counter.store(0, std::memory_order_relaxed);
    kept_vectors = {};
}

// Call once before each unhook_vectors(): a second call in a row would keep this program's own
// handlers as the entries to put back.
void hook_vectors() {
    kept_vectors.ctrl_break = swap_vector(vector_entry(interrupt::ctrl_break), break_handler);
    kept_vectors.user_tick = swap_vector(vector_entry(interrupt::user_tick), tick_handler);
}

void unhook_vectors() {
    swap_vector(vector_entry(interrupt::ctrl_break), kept_vectors.ctrl_break);
    swap_vector(vector_entry(interrupt::user_tick), kept_vectors.user_tick);
}

// Neither handler chains to the one it replaced.
void break_handler() {
    break_flag.store(1, std::memory_order_relaxed);
}

void tick_handler() {
    tick_counter.fetch_add(1, std::memory_order_relaxed);
}

void delay_units(std::int16_t slow) {
    pc().delay(slow);
}

}  // namespace ravelbox
