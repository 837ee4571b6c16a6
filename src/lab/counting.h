// A routine's run on the observed page, counted: comparisons of two keys,
// reads and stores of cells (an exchange reads two and stores two), the
// exchanges the routine makes through the exchange primitives, the step calls,
// the most ranges the routine held at once, and whether the result is in
// order by the routine's own key.
#pragma once

#include <cstdint>

#include "lab/lab_page.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

struct run_counts {
    long long comparisons = 0;
    long long reads = 0;
    long long stores = 0;
    long long exchanges = 0;
    long long checkpoints = 0;
    long long events = 0;  // the operations a trace of this run lists
    // Entries on the routine's own range stack, or calls of a recursive
    // routine open at once; -1 for a routine that keeps no stack.
    int stack = -1;
    bool in_order = false;
};

// What a log of a run holds, in this order in every log (the lesson page's
// player knows the operations by number).
enum class op_kind : std::uint8_t {
    read,
    read_cell,
    compare,
    store,
    exchange,
    exchange_cells,
    checkpoint,
    // Not operations: what the most ranges held is counted from.
    range_opened,
    range_closed,
    ranges_pending,
};

// The counting rules, kept here for every recorder of a run: each operation
// is an event, an exchange also reads two cells and stores two, and the stack
// is the most ranges held open or pending at once.
struct run_counter {
    run_counts counts;
    int open_ranges = 0;

    void read() { ++counts.reads, ++counts.events; }
    void compared() { ++counts.comparisons, ++counts.events; }
    void stored() { ++counts.stores, ++counts.events; }
    void exchanged() {
        ++counts.exchanges, ++counts.events;
        counts.reads += 2;
        counts.stores += 2;
    }
    void checkpoint() { ++counts.checkpoints, ++counts.events; }
    // True when the most ranges held grew.
    bool range_opened() { return hold(++open_ranges); }
    void range_closed() { --open_ranges; }
    bool ranges_pending(int entries) { return hold(entries); }

  private:
    bool hold(int ranges) {
        if (ranges <= counts.stack) return false;
        counts.stack = ranges;
        return true;
    }
};

// Runs `row` on a copy of the page's first `count` cells. break_at: step
// returns 1 from that checkpoint on, as after a Ctrl-Break there (0: never).
run_counts count_run(const algorithm_row& row, const page_image& page, int count,
                     long long break_at = 0);

// The key a routine ordering by `key` sees in a cell (character byte, attribute byte).
int key_in_cell(sort_key key, const std::uint8_t* cell);

// True when cells 0 to count - 1 of `bytes` ascend by `key`.
bool in_order(sort_key key, const std::uint8_t* bytes, int count);

// The routine's slow-motion pauses, in seconds, at a slow motion label: the
// row's pause at every checkpoint.
double slowed_seconds(long long checkpoints, const slow_motion_row& slow);

// The routine's plain twin timed on the page's first `count` cells, in
// microseconds, over repeated runs: a single run moves with the machine's
// load, so the median is the figure and the fastest and slowest its spread.
struct plain_times {
    double median_us = 0;
    double fastest_us = 0;
    double slowest_us = 0;
    int runs = 0;
};
plain_times plain_time_us(const algorithm_row& row, const page_image& page, int count);

}  // namespace ravelbox::lab
