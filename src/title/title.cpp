#include "title/title.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

#include "pc/console.h"
#include "pc/display_doorbell.h"
#include "pc/heap.h"
#include "pc/interrupts.h"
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

// The two counted loops whose speed sets the pace. They keep the shape they
// have always had, and each starts a cache line of its own, so that their
// speed does not hang on where the rest of the program puts them.

// A counted wait that the compiler must keep: each pass is one decrement of a
// counter in memory and one test for zero.
[[gnu::noinline, gnu::aligned(64)]] void busy_wait(std::uint32_t passes) {
    volatile std::uint32_t left = passes;
    while (left != 0) left = left - 1;
}

// Polls until n ticks have passed since `start` and returns how many passes
// found fewer. The count lives in memory so that every pass is really made;
// on a fast processor it stops at the top instead of wrapping round.
[[gnu::noinline, gnu::aligned(64)]] std::uint32_t poll_ticks(std::uint32_t start, std::uint16_t n) {
    volatile std::uint32_t count = 0;
    while (tick_counter.load(std::memory_order_relaxed) - start < n) {
        std::uint32_t passes = count;
        if (passes != std::numeric_limits<std::uint32_t>::max()) count = passes + 1;
    }
    return count;
}

// The polling loop's speed changes while it runs (this processor is shared,
// and the loop moves between cores), so a wait samples it through one tick
// in every few, the first among them, and takes the passes of all the samples
// over their time.
constexpr int ticks_per_sample = 16;
// In the replay, one pause in every few is made by busy passes and timed; the
// others sleep as long as the last few so timed took on average, the longest
// of them left out: a busy pause takes in whatever slows it now and then (a
// tick, another thread), but one that was preempted outright says nothing.
constexpr int exchanges_per_timed_pause = 32;
constexpr int timed_pauses = 5;

// The mean of the first `count` values without the largest (all of one).
template <std::size_t size>
std::int64_t mean_but_longest(const std::array<std::int64_t, size>& values, int count) {
    if (count == 1) return values[0];
    std::int64_t sum = 0;
    std::int64_t longest = 0;
    for (int i = 0; i < count; ++i) {
        sum += values[static_cast<std::size_t>(i)];
        longest = std::max(longest, values[static_cast<std::size_t>(i)]);
    }
    return (sum - longest) / (count - 1);
}

}  // namespace

// In double: 53 bits are far more than the pace needs, and nothing overflows.
std::uint32_t passes_in(loop_speed speed, std::int64_t ns) {
    if (speed.ns <= 0 || ns <= 0) return 0;
    const double passes =
        static_cast<double>(speed.passes) * static_cast<double>(ns) / static_cast<double>(speed.ns);
    constexpr double top = std::numeric_limits<std::uint32_t>::max();
    return passes >= top ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(passes);
}

std::int64_t time_of(loop_speed speed, std::uint64_t passes) {
    if (speed.passes == 0) return 0;
    return static_cast<std::int64_t>(static_cast<double>(passes) * static_cast<double>(speed.ns) /
                                     static_cast<double>(speed.passes));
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

std::uint32_t wait_ticks(std::uint16_t n) {
    const std::int64_t t0 = pc().now_ns();
    const std::uint32_t start = tick_counter.load(std::memory_order_relaxed);
    loop_speed polling;
    for (int tick = 1; tick <= n; ++tick) {
        if (tick % ticks_per_sample == 1) {  // the polling loop itself, until this tick
            const std::int64_t s0 = pc().now_ns();
            polling.passes += poll_ticks(start, static_cast<std::uint16_t>(tick));
            polling.ns += pc().now_ns() - s0;
            continue;
        }
        for (;;) {  // halted until this tick
            const std::uint32_t seen = interrupt_count();
            if (tick_counter.load(std::memory_order_relaxed) - start >= std::uint32_t(tick)) break;
            halt_since(seen);
        }
    }
    return passes_in(polling, pc().now_ns() - t0);
}

std::uint32_t replay_pause(std::uint32_t t) {
    // A current processor polls far more than 2^32 / 100 times in 30 ticks, so
    // the product is taken in 64 bits; the quotient always fits in 32.
    return static_cast<std::uint32_t>(std::uint64_t{t} * 100 / 84000);
}

void replay_log(page_ref screen, std::uint32_t t) {
    const std::uint32_t pause = replay_pause(t);  // the same before every exchange
    std::array<std::int64_t, timed_pauses> timed{};
    int timed_count = 0;
    std::int64_t pause_ns = 0;
    std::int64_t due = pc().now_ns();
    int exchange = 0;
    for (const log_entry* entry = log_head; entry != nullptr && entry->older != nullptr;
         entry = entry->older, ++exchange) {
        if (pause == 0) {
        } else if (timed_count < timed_pauses || exchange % exchanges_per_timed_pause == 0) {
            const std::int64_t t0 = pc().now_ns();
            busy_wait(pause);
            due = pc().now_ns();
            timed[timed_count++ % timed_pauses] = due - t0;
            pause_ns = mean_but_longest(timed, std::min(timed_count, timed_pauses));
        } else {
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
        const std::uint32_t t = wait_ticks(30);  // the sorted image stays meanwhile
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
