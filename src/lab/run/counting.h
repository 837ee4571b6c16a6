// A routine's run on the observed page, counted: comparisons of two keys,
// reads and stores of cells (an exchange reads two and stores two), the
// exchanges the routine makes through the exchange primitives, the step calls,
// the most ranges the routine held at once, and whether the result is in
// order by the routine's own key.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lab/run/lab_page.h"
#include "sorts/algorithm_table.h"
#include "sorts/observed_view.h"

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

// What a routine does on the observed page, in this order in every log (the
// lesson page's player knows the operations by number).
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

constexpr bool is_operation(op_kind kind) {
    return kind < op_kind::range_opened;
}

// One thing the routine did, as every recorder of a run takes it. Cells are
// held_aside for a key the routine read before and kept. Handed on by
// reference and read field by field: a copy of the whole, just made, would
// wait on its stores.
struct operation {
    op_kind kind;
    relation how = relation::less;
    bool result = false;
    int cell = held_aside;  // the cell read or stored; a comparison's or exchange's first
    int cell_b = held_aside;
    int value = 0;    // the character read or stored; the first key; ranges_pending's entries
    int value_b = 0;  // read_cell's attribute; the second key
    int line = 0;     // the line of the routine's code that made it (0: not known)
};

constexpr operation operation_of(op_kind kind, int cell = held_aside, int cell_b = held_aside,
                                 int value = 0, int value_b = 0, relation how = relation::less,
                                 bool result = false) {
    return {kind, how, result, cell, cell_b, value, value_b};
}

// The counting rules, kept here for every recorder of a run: each operation
// is an event, an exchange also reads two cells and stores two, and the stack
// is the most ranges held open or pending at once.
struct run_counter {
    run_counts counts;
    int open_ranges = 0;

    void count(const operation& op) {
        switch (op.kind) {
            case op_kind::read:
            case op_kind::read_cell:
                ++counts.reads;
                break;
            case op_kind::compare:
                ++counts.comparisons;
                break;
            case op_kind::store:
                ++counts.stores;
                break;
            case op_kind::exchange:
            case op_kind::exchange_cells:
                ++counts.exchanges;
                counts.reads += 2;
                counts.stores += 2;
                break;
            case op_kind::checkpoint:
                ++counts.checkpoints;
                break;
            case op_kind::range_opened:
                hold(++open_ranges);
                return;
            case op_kind::range_closed:
                --open_ranges;
                return;
            case op_kind::ranges_pending:
                hold(op.value);
                return;
        }
        ++counts.events;
    }

  private:
    void hold(int ranges) { counts.stack = std::max(counts.stack, ranges); }
};

// The one observer of a run: each callback of the observed page becomes one
// operation, counted once, then handed to the sink, which keeps, writes or
// drops it. The sink's answer to a checkpoint is the break flag the routine
// gets.
template <class Sink>
class run_recorder final : public page_observer {
  public:
    explicit run_recorder(Sink& sink) : sink_(sink) { lines_wanted = keeps_lines(); }

    run_counter counter;

    void read(int cell, std::uint8_t c) override {
        take(operation_of(op_kind::read, cell, held_aside, c));
    }
    void read_cell(int cell, std::uint8_t c, std::uint8_t attribute) override {
        take(operation_of(op_kind::read_cell, cell, held_aside, c, attribute));
    }
    void compared(compared_key a, relation r, compared_key b, bool result) override {
        take(operation_of(op_kind::compare, a.cell, b.cell, a.key, b.key, r, result));
    }
    void stored(int cell, std::uint8_t c) override {
        take(operation_of(op_kind::store, cell, held_aside, c));
    }
    void exchanged(int a, int b, bool whole_cells) override {
        take(operation_of(whole_cells ? op_kind::exchange_cells : op_kind::exchange, a, b));
    }
    std::uint16_t checkpoint() override { return take(operation_of(op_kind::checkpoint)); }
    void range_opened() override { take(operation_of(op_kind::range_opened)); }
    void range_closed() override { take(operation_of(op_kind::range_closed)); }
    void ranges_pending(int entries) override {
        take(operation_of(op_kind::ranges_pending, held_aside, held_aside, entries));
    }

  private:
    // A sink keeps the line of each operation unless it says it does not
    // (`static constexpr bool keeps_lines = false`).
    static constexpr bool keeps_lines() {
        if constexpr (requires { Sink::keeps_lines; })
            return Sink::keeps_lines;
        else
            return true;
    }

    // Inlined into each callback, where the kind is known: the counting and
    // the sink's choices by kind fold away.
    [[gnu::always_inline]] std::uint16_t take(operation op) {
        op.line = line;
        counter.count(op);
        return sink_.take(op, counter);
    }

    Sink& sink_;
};

// Runs `row` on a copy of the page's first `count` cells. break_at: step
// returns 1 from that checkpoint on, as after a Ctrl-Break there (0: never).
run_counts count_run(const algorithm_row& row, const page_image& page, int count,
                     long long break_at = 0);

// The key a routine ordering by `key` sees in a cell (character byte, attribute byte).
inline int key_in_cell(sort_key key, const std::uint8_t* cell) {
    switch (key) {
        case sort_key::bits_6_to_0:
            return cell[0] & 0x7F;
        case sort_key::cell:
            return static_cast<std::int16_t>(cell[0] | cell[1] << 8);
        case sort_key::character:
            return static_cast<std::int8_t>(cell[0]);
        case sort_key::unsigned_character:
            return cell[0];
        case sort_key::none:
            break;
    }
    return 0;
}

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
