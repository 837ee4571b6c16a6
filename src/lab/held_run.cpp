#include "lab/held_run.h"

#include <algorithm>

#include "sorts/observed_view.h"

namespace ravelbox::lab {

namespace {

bool is_operation(op_kind kind) {
    // Rests on the order of op_kind: an operation added after range_opened would be logged but not
    // numbered.
    return kind < op_kind::range_opened;
}

// What one entry adds to the counts, by the rules count_run counts by.
void count(const logged_op& op, run_counter& c) {
    switch (op.kind) {
        case op_kind::read:
        case op_kind::read_cell:
            c.read();
            break;
        case op_kind::compare:
            c.compared();
            break;
        case op_kind::store:
            c.stored();
            break;
        case op_kind::exchange:
        case op_kind::exchange_cells:
            c.exchanged();
            break;
        case op_kind::checkpoint:
            c.checkpoint();
            break;
        case op_kind::range_opened:
            c.range_opened();
            break;
        case op_kind::range_closed:
            c.range_closed();
            break;
        case op_kind::ranges_pending:
            // For this kind key_a carries the number of pending entries, not a key.
            c.ranges_pending(op.key_a);
            break;
    }
}

// Applies an entry's effect on the page, where cell 3 has its character at byte 6 and its
// attribute at byte 7. Reads, comparisons and range entries change nothing.
void replay_page(const logged_op& op, page_image& page) {
    switch (op.kind) {
        case op_kind::store:
            page[2 * std::size_t{op.cell_a}] = op.detail;
            break;
        case op_kind::exchange:
            // Only the characters trade places; the attributes stay with their cells, unlike
            // exchange_cells below.
            std::swap(page[2 * std::size_t{op.cell_a}], page[2 * std::size_t{op.cell_b}]);
            break;
        case op_kind::exchange_cells:
            std::swap(page[2 * std::size_t{op.cell_a}], page[2 * std::size_t{op.cell_b}]);
            std::swap(page[2 * std::size_t{op.cell_a} + 1], page[2 * std::size_t{op.cell_b} + 1]);
            break;
        default:
            break;
    }
}

// A key held aside has no place on the page, so it is logged as no_cell; cell_from turns it back.
std::uint16_t cell_of(int cell) {
    return cell == held_aside ? no_cell : static_cast<std::uint16_t>(cell);
}

int cell_from(std::uint16_t cell) {
    return cell == no_cell ? held_aside : cell;
}

}  // namespace

// Logs every operation of the run as it is made, and keeps a snapshot every
// snapshot_interval operations.
class held_run::recorder final : public page_observer {
  public:
    // Keeps a pointer to the page the routine is working on, not a copy, so a snapshot sees the
    // page as it is at that moment. The bytes must outlive the run.
    recorder(held_run& run, const std::uint8_t* bytes, std::size_t size)
        : run_(run), bytes_(bytes), size_(size) {}

    void read(int cell, std::uint8_t c) override {
        log({op_kind::read, c, cell_of(cell), no_cell, 0, 0});
    }
    void read_cell(int cell, std::uint8_t c, std::uint8_t attribute) override {
        // The attribute travels in key_a, where operation_words picks it up.
        log({op_kind::read_cell, c, cell_of(cell), no_cell, attribute, 0});
    }
    void compared(compared_key a, relation r, compared_key b, bool result) override {
        // The relation takes the low three bits and the result bit 3: relation 2 with a true
        // result is stored as 10. operation_words unpacks it with the masks 7 and 8.
        const auto detail = static_cast<std::uint8_t>(static_cast<int>(r) | (result ? 8 : 0));
        log({op_kind::compare, detail, cell_of(a.cell), cell_of(b.cell),
             static_cast<std::int16_t>(a.key), static_cast<std::int16_t>(b.key)});
    }
    void stored(int cell, std::uint8_t c) override {
        log({op_kind::store, c, cell_of(cell), no_cell, 0, 0});
    }
    void exchanged(int a, int b, bool whole_cells) override {
        // The exchanged characters are not logged; operation_words takes them from the page after
        // the exchange.
        log({whole_cells ? op_kind::exchange_cells : op_kind::exchange, 0, cell_of(a), cell_of(b),
             0, 0});
    }
    std::uint16_t checkpoint() override {
        log({op_kind::checkpoint, 0, no_cell, no_cell, 0, 0});
        return 0;
    }
    void range_opened() override { log({op_kind::range_opened, 0, no_cell, no_cell, 0, 0}); }
    void range_closed() override { log({op_kind::range_closed, 0, no_cell, no_cell, 0, 0}); }
    void ranges_pending(int entries) override {
        log({op_kind::ranges_pending, 0, no_cell, no_cell, static_cast<std::int16_t>(entries), 0});
    }

    void take_snapshot() {
        // entries_ is the index of the next entry to be logged, so a replay from here starts with
        // the first one the snapshot does not include.
        run_.snapshots_.push_back({run_.entries_, counter_, page_image(bytes_, bytes_ + size_)});
    }

    run_counter counter_;

  private:
    void log(const logged_op& op) {
        constexpr std::size_t chunk = std::size_t{1} << chunk_bits;
        if (run_.entries_ % chunk == 0)
            run_.chunks_.push_back(std::make_unique<logged_op[]>(chunk));
        run_.chunks_.back()[run_.entries_ % chunk] = op;
        ++run_.entries_;
        count(op, counter_);
        if (!is_operation(op.kind)) return;
        ++run_.operations_;
        if (op.kind == op_kind::checkpoint)
            run_.checkpoint_ops_.push_back(static_cast<std::uint32_t>(run_.operations_));
        if (op.kind == op_kind::compare)
            run_.comparison_ops_.push_back(static_cast<std::uint32_t>(run_.operations_));
        // The routine wrote the page before it told of the write: the page
        // is the one after this operation.
        if (run_.operations_ % snapshot_interval == 0) take_snapshot();
    }

    held_run& run_;
    const std::uint8_t* bytes_;
    std::size_t size_;
};

held_run::held_run(const algorithm_row& row, const page_image& page, int count)
    : row_(&row), count_(count) {
    page_image bytes = page;
    recorder r(*this, bytes.data(), bytes.size());
    // The snapshot of position 0, taken before the routine starts; it makes operation /
    // snapshot_interval a valid index from the first operation on.
    r.take_snapshot();
    row.observed(observed_view{bytes.data(), &r}, static_cast<std::int16_t>(count), 0);
    final_counts_ = r.counter_.counts;
    final_counts_.in_order = in_order(row.key, bytes.data(), count);
}

// The operation number of checkpoint k, counted from 1. Out of range k gives the start or the end
// of the run, which lets the two stepping methods below go past either end.
long long held_run::checkpoint_operation(long long k) const {
    if (k <= 0) return 0;
    if (k > checkpoints()) return operations_;
    return checkpoint_ops_[static_cast<std::size_t>(k - 1)];
}

// Counts the checkpoints at or before the position: with checkpoints at operations 5 and 9,
// position 5 gives 1, 8 gives 1 and 9 gives 2.
long long held_run::checkpoints_at(long long operation) const {
    return std::upper_bound(checkpoint_ops_.begin(), checkpoint_ops_.end(), operation) -
           checkpoint_ops_.begin();
}

long long held_run::comparison_operation(long long k) const {
    if (k <= 0) return 0;
    if (k > comparisons()) return operations_;
    return comparison_ops_[static_cast<std::size_t>(k - 1)];
}

long long held_run::comparisons_at(long long operation) const {
    return std::upper_bound(comparison_ops_.begin(), comparison_ops_.end(), operation) -
           comparison_ops_.begin();
}

long long held_run::next_checkpoint(long long operation) const {
    // With checkpoints at 5 and 9, position 5 moves to 9, and position 9 moves to the end of the
    // run.
    return checkpoint_operation(checkpoints_at(operation) + 1);
}

long long held_run::previous_checkpoint(long long operation) const {
    const long long k = checkpoints_at(operation);
    const long long at = checkpoint_operation(k);
    // Moves strictly back: with checkpoints at 5 and 9, position 7 goes to 5, but position 5,
    // already on a checkpoint, goes to 0.
    return at < operation ? at : checkpoint_operation(k - 1);
}

void held_run::state_at(long long operation, run_state& out) const {
    operation = std::clamp(operation, 0LL, operations_);
    // The last snapshot at or before the position. If the interval were 100, position 250 would
    // start from snapshot 2 with 200 done and replay 50 operations.
    const snapshot& s = snapshots_[static_cast<std::size_t>(operation / snapshot_interval)];
    run_counter counter = s.counter;
    out.page = s.page;
    long long done = operation / snapshot_interval * snapshot_interval;
    std::size_t i = s.entry;
    // Up to the position's own operation; at the end, the ranges closed after it too.
    for (; i < entries_ && (done < operation || operation == operations_); ++i) {
        // Range entries met on the way are counted without raising `done`, so those logged just
        // before the position's operation are included and those just after it wait for the next
        // position.
        const logged_op& op = entry(i);
        count(op, counter);
        replay_page(op, out.page);
        if (is_operation(op.kind)) ++done;
    }
    out.counts = counter.counts;
    out.open_ranges = counter.open_ranges;
    out.operation = operation;
    out.done = operation == operations_;
    // Order is judged only at the end of the run; earlier positions report false even if the cells
    // happen to ascend.
    out.counts.in_order = out.done && in_order(row_->key, out.page.data(), count_);
}

// Finds the log index of an operation numbered from 1; callers turn away 0 and below. The snapshot
// is chosen by operation - 1, because one taken after operation 100 already lies past that
// operation's entry: with an interval of 100, operation 100 is searched for from snapshot 0.
std::size_t held_run::entry_of_operation(long long operation) const {
    const snapshot& s = snapshots_[static_cast<std::size_t>((operation - 1) / snapshot_interval)];
    long long done = (operation - 1) / snapshot_interval * snapshot_interval;
    std::size_t i = s.entry;
    for (; i < entries_; ++i) {
        if (!is_operation(entry(i).kind)) continue;
        if (++done == operation) break;
    }
    return i;
}

// A key the routine read into a local and compared later has no cell; it
// is shown on the cell it was read from, the last read of its character
// shortly before.
int held_run::compared_cell(std::size_t compare_entry, std::uint16_t cell, int key) const {
    if (cell != no_cell) return cell;
    constexpr std::size_t most_looked_at = 64;
    for (std::size_t k = 1; k <= compare_entry && k <= most_looked_at; ++k) {
        const logged_op& op = entry(compare_entry - k);
        // The search does not cross into the step before this one.
        if (op.kind == op_kind::checkpoint) break;
        const bool read = op.kind == op_kind::read || op.kind == op_kind::read_cell;
        // A signed key is cut back to its character byte to match the logged one: -31 becomes 225.
        // Without a match the result is -1.
        if (read && op.detail == (key & 0xFF)) return op.cell_a;
    }
    return -1;
}

// Walks back from the position's operation to the latest comparison and the latest store or
// exchange, stopping once it has both or reaches the checkpoint before. A position outside 1 to
// operations_ keeps the default highlights.
run_highlights held_run::highlights(long long operation) const {
    run_highlights h;
    if (operation <= 0 || operation > operations_) return h;
    // A run with few checkpoints may go a long way between two; the look
    // back is bounded so that a frame costs the same anywhere.
    constexpr std::size_t most_looked_at = 1 << 16;
    const std::size_t last = entry_of_operation(operation);
    bool have_compare = false;
    bool have_store = false;
    for (std::size_t k = 0; k <= last && k < most_looked_at && !(have_compare && have_store); ++k) {
        const logged_op& op = entry(last - k);
        // A checkpoint at the position itself does not stop the walk, so pausing there still shows
        // the step that led up to it.
        if (op.kind == op_kind::checkpoint && k > 0) break;
        if (op.kind == op_kind::compare && !have_compare) {
            have_compare = true;
            h.compared[0] = compared_cell(last - k, op.cell_a, op.key_a);
            h.compared[1] = compared_cell(last - k, op.cell_b, op.key_b);
        } else if (!have_store && (op.kind == op_kind::store || op.kind == op_kind::exchange ||
                                   op.kind == op_kind::exchange_cells)) {
            have_store = true;
            h.stored[0] = cell_from(op.cell_a);
            // A store has no second cell, so this becomes held_aside.
            h.stored[1] = cell_from(op.cell_b);
        }
    }
    return h;
}

// Describes the operation that led to `state`, which must come from state_at on this run: the
// exchanged characters and the checkpoint number are taken from it, not from the log.
std::string held_run::operation_words(const run_state& state) const {
    if (state.operation <= 0) return {};
    const logged_op& op = entry(entry_of_operation(state.operation));
    // Set up as a plain read, the kind that the switch leaves as it is.
    trace_event e{"read", trace_shape::cell};
    e.cell = cell_from(op.cell_a);
    e.value = op.detail;
    switch (op.kind) {
        case op_kind::read_cell:
            // The new event is built in full before it is assigned, so e.cell on the right is
            // still the cell set above.
            e = {"read_cell", trace_shape::cell_and_attribute, e.cell, op.detail, held_aside,
                 op.key_a};
            break;
        case op_kind::compare:
            e = {"compare",
                 trace_shape::comparison,
                 e.cell,
                 op.key_a,
                 cell_from(op.cell_b),
                 op.key_b,
                 static_cast<relation>(op.detail & 7),
                 (op.detail & 8) != 0};
            break;
        case op_kind::store:
            e.op = "store";
            break;
        case op_kind::exchange:
        case op_kind::exchange_cells:
            // The page is the one after the exchange, so the value given for each cell is the
            // character it received.
            e = {op.kind == op_kind::exchange ? "exchange" : "exchange_cells",
                 trace_shape::pair,
                 e.cell,
                 state.page[2 * std::size_t{op.cell_a}],
                 cell_from(op.cell_b),
                 state.page[2 * std::size_t{op.cell_b}]};
            break;
        case op_kind::checkpoint:
            e = {"checkpoint", trace_shape::checkpoint};
            e.checkpoint = state.counts.checkpoints;
            break;
        default:
            break;
    }
    std::string line = text_line(state.operation, e);
    // Without the number in front and the line end.
    line.erase(0, line.find(' ') + 1);
    line.pop_back();
    return line;
}

std::size_t held_run::memory_bytes() const {
    std::size_t bytes = chunks_.size() * (sizeof(logged_op) << chunk_bits);
    bytes += (checkpoint_ops_.capacity() + comparison_ops_.capacity()) * sizeof(std::uint32_t);
    for (const snapshot& s : snapshots_) bytes += sizeof(snapshot) + s.page.capacity();
    return bytes;
}

}  // namespace ravelbox::lab
