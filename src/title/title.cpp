#include "title/title.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

#include "pc/console.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "sorts/tick_break.h"
#include "title/title_image.h"

namespace ravelbox {

log_entry* log_head = nullptr;

namespace {

// The heap copy being sorted; it exists only while play_title runs, and the
// failure exits must release it.
screen_byte* image_buffer = nullptr;

static_assert(sizeof(screen_byte) == 1, "a cell array is plain bytes");
constexpr std::size_t image_bytes = 2 * title_cells;

// Gives back everything the title holds, puts back the two vector entries
// (1Bh first) and ends the program; the machine restores the terminal.
[[noreturn]] void leave_title(int exit_code) {
    release_log();
    heap_free(image_buffer);
    image_buffer = nullptr;
    unhook_vectors();
    pc().terminate(exit_code);
    std::abort();  // terminate does not return; the compiler cannot see that through a virtual call
}

screen_byte* new_image_buffer() {
    void* block = heap_alloc(image_bytes);
    if (block == nullptr) return nullptr;
    auto* cells = static_cast<screen_byte*>(block);
    for (std::size_t i = 0; i < image_bytes; ++i) new (&cells[i]) screen_byte(title_image[i]);
    return cells;
}

log_entry* new_entry() {
    return static_cast<log_entry*>(heap_alloc(sizeof(log_entry)));
}

void copy_cells(page_ref to, page_ref from, int cells) {
    for (int i = 0; i < 2 * cells; ++i) set_page_byte(to, i, page_byte(from, i));
}

// A counted wait that the compiler must keep: each pass is one decrement of a
// counter in memory and one test for zero.
void busy_wait(std::uint32_t passes) {
    volatile std::uint32_t left = passes;
    while (left != 0) left = left - 1;
}

}  // namespace

bool start_log() {
    log_entry* start = new_entry();
    if (start == nullptr) return false;
    start->newer = nullptr;
    start->older = nullptr;
    log_head = start;
    return true;
}

void release_log() {
    while (log_head != nullptr) {
        log_entry* older = log_head->older;
        heap_free(log_head);
        log_head = older;
    }
}

void swap_logged(page_ref cells, const log_entry* entry) {
    swap_cells(cells, entry->lower_cell, entry->upper_cell);
}

void title_shell_sort(page_ref cells, std::int16_t n) {
    for (int h = n / 2; h != 0; h /= 2) {
        for (int i = 0; i < n - h; ++i) {
            for (int d = i; d >= 0 && cell_key(cells, d + h) < cell_key(cells, d); d -= h) {
                log_entry* entry = new_entry();
                if (entry == nullptr) leave_title(2);
                entry->lower_cell = static_cast<std::int16_t>(d);
                entry->upper_cell = static_cast<std::int16_t>(d + h);
                entry->newer = nullptr;
                entry->older = log_head;
                log_head->newer = entry;
                log_head = entry;
                swap_logged(cells, entry);
            }
        }
    }
}

std::uint32_t wait_ticks(std::uint16_t n) {
    // The count lives in memory so that every pass is really made. On a fast
    // processor it stops at the top instead of wrapping round to a short count.
    volatile std::uint32_t count = 0;
    const std::uint32_t start = tick_counter.load(std::memory_order_relaxed);
    while (tick_counter.load(std::memory_order_relaxed) - start < n) {
        std::uint32_t passes = count;
        if (passes != std::numeric_limits<std::uint32_t>::max()) count = passes + 1;
    }
    return count;
}

std::uint32_t replay_pause(std::uint32_t t) {
    // A current processor polls far more than 2^32 / 100 times in 30 ticks, so
    // the product is taken in 64 bits; the quotient always fits in 32.
    return static_cast<std::uint32_t>(std::uint64_t{t} * 100 / 84000);
}

void replay_log(page_ref screen, std::uint32_t t) {
    const std::uint32_t pause = replay_pause(t);  // the same before every exchange
    for (const log_entry* entry = log_head; entry != nullptr && entry->older != nullptr;
         entry = entry->older) {
        busy_wait(pause);
        swap_logged(screen, entry);
    }
    release_log();
}

void play_title() {
    image_buffer = new_image_buffer();
    if (image_buffer == nullptr) leave_title(1);
    if (!start_log()) leave_title(2);
    title_shell_sort(image_buffer, static_cast<std::int16_t>(title_cells));
    copy_cells(screen_page(), image_buffer, title_cells);
    const std::uint32_t t = wait_ticks(30);  // the sorted image stays meanwhile
    replay_log(screen_page(), t);
    heap_free(image_buffer);
    image_buffer = nullptr;
    wait_ticks(50);
    // Nothing interrupts the title, so what was typed meanwhile was typed
    // unseen: it must not act on the first menu.
    discard_typed_keys();
}

}  // namespace ravelbox
