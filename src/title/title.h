// The title animation: the title image is sorted off screen with every
// exchange logged, shown sorted, and then un-sorted on the screen by undoing
// the logged exchanges, newest first.
#pragma once

#include <cstdint>

#include "sorts/sort_contract.h"

namespace ravelbox {

// One logged exchange of two cells. The start entry, made before the sort,
// ends the chain of `older` references; its cell fields are never used.
struct log_entry {
    log_entry* newer;
    log_entry* older;
    std::int16_t lower_cell;
    std::int16_t upper_cell;
};

// The newest entry; the start entry while nothing has been logged, none
// outside the title.
extern log_entry* log_head;

// Runs the whole animation. Ends the program with exit code 1 when the image
// buffer cannot be had and 2 when a log entry cannot be had.
void play_title();

// Shell's sort with gaps n/2, n/4, ..., 1, logging every exchange after the
// log head. Needs a start entry in place.
void title_shell_sort(page_ref cells, std::int16_t n);

// Exchanges the two whole cells the entry names.
void swap_logged(page_ref cells, const log_entry* entry);

// How fast a counted loop runs here: `passes` made in `ns` nanoseconds.
struct loop_speed {
    std::uint64_t passes = 0;
    std::int64_t ns = 0;
};
// The passes the loop makes in `ns`.
std::uint64_t passes_in(loop_speed speed, std::int64_t ns);

// Waits until n ticks have passed and returns how many polling passes would
// have found fewer, in 64 bits, which a current processor needs: the polling
// loop's own speed, taken from short bursts of it at the start of every
// tick, times the whole wait. The rest of the wait halts until each tick.
std::uint64_t wait_ticks(std::uint16_t n);

// The busy passes to make before each replayed exchange: t x 100 / 84000, the
// share of one polling count of 30 ticks that takes 1/28 of a tick.
std::uint64_t replay_pause(std::uint64_t t);

// How long a pause of `pause` busy passes lasts: a polling pass takes what
// t counted it at (30 ticks over t), and a busy pass as long as the two
// loops' speeds, timed side by side, say against it.
std::int64_t pause_length(std::uint64_t pause, std::uint64_t t, loop_speed polling,
                          loop_speed busy);

// Undoes the logged exchanges on the screen, newest first, pausing before
// each, and then releases the whole log. A pause lasts pause_length, the two
// loops timed in short bursts taking turns before the first exchange and
// every so often after; it is slept, to a deadline one pause after the one
// before, so late wake-ups do not add up.
void replay_log(page_ref screen, std::uint64_t t);

// Makes the start entry the log head; false when it cannot be had.
bool start_log();
// Releases every entry, newest first, the start entry too.
void release_log();

}  // namespace ravelbox
