// A routine's whole run on the observed page, held so that it can be played,
// stepped and sought both ways. The run is made once, through the registry;
// what is kept is a compact log of its operations (ten bytes each) and, every
// snapshot_interval operations, the page, the counts and the open ranges at
// that point. The page and the counts at any position are derived from the
// snapshot before it and the log after it, never kept twice.
//
// A position is the number of operations done (reads, comparisons, stores,
// exchanges, checkpoints, as a trace numbers them); the checkpoints done
// follow from it. Position 0 is the page before the run; the position of the
// k-th checkpoint is the page the program shows during its k-th pause.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lab/counting.h"
#include "lab/lab_page.h"
#include "lab/trace.h"
#include "sorts/algorithm_table.h"

namespace ravelbox::lab {

// One entry of the log. Cells are 0 to 1919, or no_cell for a character held aside.
struct logged_op {
    op_kind kind;
    std::uint8_t detail;  // the character read or stored; a comparison's relation and result
    std::uint16_t cell_a;
    std::uint16_t cell_b;
    std::int16_t key_a;  // a comparison's keys; read_cell's attribute; ranges_pending's entries
    std::int16_t key_b;
};
static_assert(sizeof(logged_op) == 10, "the log stays compact");

constexpr std::uint16_t no_cell = 0xFFFF;

// The page and counts at one position.
struct run_state {
    long long operation = 0;
    run_counts counts;
    int open_ranges = 0;
    page_image page;
    bool done = false;  // the last operation made, the run over
};

// The cells of the last comparison and of the last store or exchange since
// the previous checkpoint: what a panel highlights. -1 where there is none.
struct run_highlights {
    int compared[2] = {-1, -1};
    int stored[2] = {-1, -1};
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

    // The page and counts after `operation` operations (clamped to the run).
    void state_at(long long operation, run_state& out) const;

    run_highlights highlights(long long operation) const;

    // The last operation made, as the text trace says it (without its number
    // and line end); empty at the start.
    std::string operation_words(const run_state& state) const;

    // Bytes the log, the snapshots and the checkpoint index take.
    std::size_t memory_bytes() const;

  private:
    struct snapshot {
        std::size_t entry;    // the first entry after the snapshot's operation
        run_counter counter;  // the counts, and the ranges open
        page_image page;
    };
    class recorder;

    static constexpr int chunk_bits = 16;
    const logged_op& entry(std::size_t i) const {
        return chunks_[i >> chunk_bits][i & ((std::size_t{1} << chunk_bits) - 1)];
    }
    std::size_t entry_of_operation(long long operation) const;  // the entry of op n (1-based)
    int compared_cell(std::size_t compare_entry, std::uint16_t cell, int key) const;

    const algorithm_row* row_;
    int count_;
    // Fixed-size chunks: a log of millions of entries grows without ever
    // being copied, and takes no more than it holds.
    std::vector<std::unique_ptr<logged_op[]>> chunks_;
    std::size_t entries_ = 0;
    long long operations_ = 0;
    std::vector<std::uint32_t> checkpoint_ops_;  // the position of each checkpoint
    std::vector<std::uint32_t> comparison_ops_;  // the position of each comparison
    std::vector<snapshot> snapshots_;            // snapshot s at operation s * interval
    run_counts final_counts_;
};

}  // namespace ravelbox::lab
