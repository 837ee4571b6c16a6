// A routine's whole run on the observed page, held so that it can be played,
// stepped and sought both ways. The run is made once, through the registry;
// what is kept is its packed log (lab/run/run_log.h, about two bytes an
// operation, the very bytes the lesson page carries) and, every
// snapshot_interval operations, the decoder's place, the counts, the marks
// and the page at that point. The page, the counts and the marks at any
// position are derived from the snapshot at or before it and the log after
// it, never kept twice.
//
// A position is the number of operations done (reads, comparisons, stores,
// exchanges, checkpoints, as a trace numbers them); the checkpoints done
// follow from it. Position 0 is the page before the run; the position of the
// k-th checkpoint is the page the program shows during its k-th pause.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "lab/run/operation_words.h"
#include "lab/run/run_log.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

// The page, counts and marks at one position, and the operation made last.
struct run_state {
    long long operation = 0;
    run_counts counts;
    page_image page;
    bool done = false;  // the last operation made, the run over
    run_highlights marks;
    lab::operation last{op_kind::checkpoint};  // meaningful from position 1
};

class held_run {
  public:
    static constexpr long long snapshot_interval = 4096;

    held_run(const algorithm_row& row, const page_image& page, int count = page_cells);

    const algorithm_row& row() const { return *row_; }
    long long operations() const { return operations_; }
    long long checkpoints() const { return static_cast<long long>(checkpoint_ops_.size()); }
    long long comparisons() const { return static_cast<long long>(comparison_ops_.size()); }
    // What a run of the whole page counts, as count_run gives it.
    const run_counts& final_counts() const { return final_counts_; }

    // The position of checkpoint k (0: the start), and the checkpoints done
    // at a position.
    long long checkpoint_operation(long long k) const;
    long long checkpoints_at(long long operation) const;
    // The same for comparisons: the position of comparison k, and the
    // comparisons done at a position.
    long long comparison_operation(long long k) const;
    long long comparisons_at(long long operation) const;
    // One checkpoint on from a position (the end past the last), and one
    // back (to the checkpoint before, or the start).
    long long next_checkpoint(long long operation) const;
    long long previous_checkpoint(long long operation) const;

    // The page, counts and marks after `operation` operations (clamped to the
    // run), and the operation made last.
    void state_at(long long operation, run_state& out) const;

    // The first operation made after a position that is one of those `is`
    // answers true for, and the position just after it (0 where none is left).
    struct found_operation {
        long long after = 0;
        lab::operation op{op_kind::checkpoint};
    };
    found_operation next_of(long long operation, bool (*is)(op_kind)) const;

    // The marks at a position, as state_at gives them in `marks`.
    run_highlights highlights(long long operation) const;

    // The last operation made, as the views say it (view_words); empty at
    // the start.
    std::string operation_words(const run_state& state) const;

    // Bytes the log, the snapshots and the indexes take.
    std::size_t memory_bytes() const;

    // The packed log whole, as the lesson page carries it, and its length.
    std::string log() const;
    std::size_t log_bytes() const;
    // (operations done, most ranges held so far) each time the most grew.
    const std::vector<std::pair<long long, int>>& stack_rises() const { return stack_rises_; }

  private:
    // The log in pieces that are never copied, and no operation spans two:
    // grown whole it would be copied at every doubling.
    struct log_piece {
        std::unique_ptr<char[]> bytes;
        std::size_t used;
    };
    static constexpr std::size_t piece_bytes = std::size_t{1} << 22;
    void add_piece();

    struct snapshot {
        std::size_t piece;  // the cursor's, in pieces_
        log_cursor cursor;
        run_counts counts;
        run_highlights marks;
        operation last;
        page_image page;
    };
    class writer;

    int stack_at(long long operation) const;
    // The log decoded onto `page` from the snapshot before `from`, each
    // operation up to `until` handed to `visit` with the operations done
    // before it, until it answers false.
    template <class Visit>
    void replay(long long from, long long until, page_image& page, Visit visit) const;

    const algorithm_row* row_;
    int count_;
    std::vector<log_piece> pieces_;
    long long operations_ = 0;
    std::vector<std::uint32_t> checkpoint_ops_;  // the position of each checkpoint
    std::vector<std::uint32_t> comparison_ops_;  // the position of each comparison
    std::vector<std::pair<long long, int>> stack_rises_;
    std::vector<snapshot> snapshots_;  // snapshot s at operation s * interval
    run_counts final_counts_;
};

}  // namespace ravelbox::lab
