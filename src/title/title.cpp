#include "title/title.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/machine.h"
#include "pc/devices/timer_device.h"
#include "pc/services/console.h"
#include "pc/services/heap.h"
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

// The two counted loops whose speed sets the pace. They keep the shape they
// have always had, and each starts a cache line of its own, so that their
// speed does not hang on where the rest of the program puts them.

// A counted wait that the compiler must keep: each pass is one decrement of a
// counter in memory and one test for zero.
[[gnu::noinline, gnu::aligned(64)]] void busy_wait(std::uint32_t passes) {
    volatile std::uint32_t left = passes;
    while (left != 0) left = left - 1;
}

// Polls until n ticks have passed since `start`, or for `most` passes, and
// returns how many passes found fewer. The count lives in memory so that
// every pass is really made.
[[gnu::noinline, gnu::aligned(64)]] std::uint32_t poll_ticks(std::uint32_t start, std::uint16_t n,
                                                             std::uint32_t most) {
    volatile std::uint32_t count = 0;
    while (tick_counter.load(std::memory_order_relaxed) - start < n) {
        std::uint32_t passes = count;
        if (passes == most) break;
        count = passes + 1;
    }
    return count;
}

// A loop's speed is that of its fastest burst of a fixed number of passes
// among many: a burst that another process, a thread or an interrupt cuts
// into only comes out slower, so the fastest is the loop's own speed, which
// on the PC nothing shares, whatever else runs on this processor. The bursts
// are spread over the whole wait and the whole replay, since this processor
// also has spells in which both loops run slower throughout (a busy sibling
// core): the fastest of them all is taken.
constexpr std::uint32_t burst_passes = 1U << 14;
constexpr int bursts_per_tick = 8;        // in a wait, at the start of every tick
constexpr int first_pairs = 64;           // before the first replayed exchange
constexpr int exchanges_per_sample = 64;  // and then a few every so often
constexpr int pairs_per_sample = 8;
constexpr std::uint16_t calibration_ticks = 30;  // what the polling count t counts

// Times `count` bursts of `burst` (which returns the passes it made) and
// keeps the fastest that ran its full count.
template <class Burst>
void sample_bursts(loop_speed& fastest, int count, Burst burst) {
    for (int i = 0; i < count; ++i) {
        const std::int64_t t0 = pc().now_ns();
        const std::uint32_t passes = burst();
        const std::int64_t ns = pc().now_ns() - t0;
        if (passes < burst_passes || ns <= 0) continue;  // cut short by the tick
        if (fastest.passes == 0 || ns < fastest.ns) fastest = {passes, ns};
    }
}

}  // namespace

// In double: 53 bits are far more than the pace needs, and nothing overflows.
std::uint64_t passes_in(loop_speed speed, std::int64_t ns) {
    if (speed.ns <= 0 || ns <= 0) return 0;
    return static_cast<std::uint64_t>(static_cast<double>(speed.passes) * static_cast<double>(ns) /
                                      static_cast<double>(speed.ns));
}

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

std::uint64_t wait_ticks(std::uint16_t n) {
    const std::int64_t t0 = pc().now_ns();
    const std::uint32_t start = tick_counter.load(std::memory_order_relaxed);
    loop_speed polling;
    for (int tick = 1; tick <= n; ++tick) {
        const auto until = static_cast<std::uint16_t>(tick);
        sample_bursts(polling, bursts_per_tick,
                      [&] { return poll_ticks(start, until, burst_passes); });
        for (;;) {  // halted until this tick
            const std::uint32_t seen = interrupt_count();
            if (tick_counter.load(std::memory_order_relaxed) - start >= until) break;
            pc().halt(seen);
        }
    }
    return passes_in(polling, pc().now_ns() - t0);
}

std::uint64_t replay_pause(std::uint64_t t) {
    return t * 100 / 84000;
}

std::int64_t pause_length(std::uint64_t pause, std::uint64_t t, loop_speed polling,
                          loop_speed busy) {
    if (t == 0 || polling.passes == 0 || busy.passes == 0 || polling.ns <= 0) return 0;
    const double polling_pass_ns =
        static_cast<double>(tick_time(calibration_ticks).count()) / static_cast<double>(t);
    const double busy_per_polling =
        static_cast<double>(busy.ns) * static_cast<double>(polling.passes) /
        (static_cast<double>(busy.passes) * static_cast<double>(polling.ns));
    return static_cast<std::int64_t>(static_cast<double>(pause) * polling_pass_ns *
                                     busy_per_polling);
}

void replay_log(page_ref screen, std::uint64_t t) {
    const std::uint64_t pause = replay_pause(t);  // the same before every exchange
    // Bursts of both loops, taking turns, so that both are timed in the same
    // spells of this processor and their ratio does not depend on them.
    const std::uint32_t now_ticks = tick_counter.load(std::memory_order_relaxed);
    loop_speed polling;
    loop_speed busy;
    const auto sample = [&](int pairs) {
        for (int i = 0; i < pairs; ++i) {
            sample_bursts(polling, 1, [&] { return poll_ticks(now_ticks, 0xFFFF, burst_passes); });
            sample_bursts(busy, 1, [] {
                busy_wait(burst_passes);
                return burst_passes;
            });
        }
        return pause_length(pause, t, polling, busy);
    };
    std::int64_t pause_ns = pause == 0 ? 0 : sample(first_pairs);
    std::int64_t due = pc().now_ns();
    int exchange = 0;
    for (const log_entry* entry = log_head; entry != nullptr && entry->older != nullptr;
         entry = entry->older, ++exchange) {
        if (pause != 0) {
            if (exchange % exchanges_per_sample == exchanges_per_sample - 1)
                pause_ns = sample(pairs_per_sample);
            due += pause_ns;
            pc().sleep_until_ns(due);
        }
        swap_logged(screen, entry);
    }
    release_log();
}

void play_title() {
    image_buffer = new_image_buffer();
    if (image_buffer == nullptr) leave_title(1);
    if (!start_log()) leave_title(2);
    title_shell_sort(image_buffer, static_cast<std::int16_t>(title_cells));
    {
        screen_watch watch;  // the copy and the replay write the screen without ringing
        copy_cells(screen_page(), image_buffer, title_cells);
        const std::uint64_t t = wait_ticks(calibration_ticks);  // the sorted image stays meanwhile
        replay_log(screen_page(), t);
    }
    heap_free(image_buffer);
    image_buffer = nullptr;
    wait_ticks(50);
    // Nothing interrupts the title, so what was typed meanwhile was typed
    // unseen: it must not act on the first menu.
    discard_typed_keys();
}

}  // namespace ravelbox
