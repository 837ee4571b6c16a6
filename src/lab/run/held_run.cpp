#include "lab/run/held_run.h"

#include <algorithm>
#include <memory>

#include "lab/run/user_routine.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {

// Packs every operation of the run as it is made, indexes its checkpoints
// and comparisons, and keeps a snapshot every snapshot_interval operations.
class held_run::writer {
  public:
    writer(held_run& run, const std::uint8_t* bytes, std::size_t size)
        : run_(run), bytes_(bytes), size_(size), packer_(run.row_->key, bytes, run.count_) {}

    [[gnu::always_inline]] std::uint16_t take(const operation& op, const run_counter& c) {
        if (!is_operation(op.kind)) {
            if (c.counts.stack > stack_) {
                stack_ = c.counts.stack;
                run_.stack_rises_.emplace_back(c.counts.events, stack_);
            }
            return 0;
        }
        if (at_ > last_room_) next_piece();
        op_bytes bytes{at_};
        const compare_marks compared = packer_.put(op, bytes);
        at_ += bytes.size;
        note_marks(marks_, last_kind_, op, compared);
        last_kind_ = op.kind;
        const auto n = static_cast<std::uint32_t>(++run_.operations_);
        if (op.kind == op_kind::checkpoint) run_.checkpoint_ops_.push_back(n);
        if (op.kind == op_kind::compare) run_.comparison_ops_.push_back(n);
        // The routine wrote the page before it told of the write: the page
        // is the one after this operation.
        if (run_.operations_ % snapshot_interval == 0) take_snapshot(c.counts, op);
        return 0;
    }

    void take_snapshot(const run_counts& counts, const operation& last) {
        const log_cursor cursor{used(), packer_.previous_cell(), packer_.lines()};
        run_.snapshots_.push_back({run_.pieces_.size() - 1, cursor, counts, marks_, last,
                                   page_image(bytes_, bytes_ + size_)});
    }

    // The piece written now, closed, and a new one begun.
    void next_piece() {
        if (!run_.pieces_.empty()) run_.pieces_.back().used = used();
        run_.add_piece();
        at_ = run_.pieces_.back().bytes.get();
        last_room_ = at_ + piece_bytes - op_bytes::most;
    }
    void finish() { run_.pieces_.back().used = used(); }

  private:
    std::size_t used() const {
        return static_cast<std::size_t>(at_ - run_.pieces_.back().bytes.get());
    }

    held_run& run_;
    const std::uint8_t* bytes_;
    std::size_t size_;
    log_writer packer_;
    run_highlights marks_;
    op_kind last_kind_ = op_kind::checkpoint;
    int stack_ = -1;
    // Where the next operation goes, and the last place one surely fits.
    char* at_ = nullptr;
    char* last_room_ = nullptr;
};

held_run::held_run(const algorithm_row& row, const page_image& page, int count)
    : row_(&row), count_(count) {
    page_image bytes = page;
    writer w(*this, bytes.data(), bytes.size());
    w.next_piece();
    w.take_snapshot({}, operation_of(op_kind::checkpoint));
    run_recorder<writer> recorder(w);
    run_observed(row, observed_view{bytes.data(), &recorder}, static_cast<std::int16_t>(count), 0);
    w.finish();
    final_counts_ = recorder.counter.counts;
    final_counts_.in_order = in_order(row.key, bytes.data(), count);
}

long long held_run::checkpoint_operation(long long k) const {
    if (k <= 0) return 0;
    if (k > checkpoints()) return operations_;
    return checkpoint_ops_[static_cast<std::size_t>(k - 1)];
}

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
    return checkpoint_operation(checkpoints_at(operation) + 1);
}

long long held_run::previous_checkpoint(long long operation) const {
    const long long k = checkpoints_at(operation);
    const long long at = checkpoint_operation(k);
    return at < operation ? at : checkpoint_operation(k - 1);
}

// A rise is counted from the operation after it: the ranges a routine opens
// after its last operation belong to the end.
int held_run::stack_at(long long operation) const {
    if (operation == operations_) return final_counts_.stack;
    const auto after = std::lower_bound(stack_rises_.begin(), stack_rises_.end(),
                                        std::pair<long long, int>{operation, -1});
    return after == stack_rises_.begin() ? -1 : std::prev(after)->second;
}

template <class Visit>
void held_run::replay(long long from, long long until, page_image& page, Visit visit) const {
    const snapshot& s = snapshots_[static_cast<std::size_t>(from / snapshot_interval)];
    page = s.page;
    std::size_t piece = s.piece;
    log_cursor cursor = s.cursor;
    for (long long done = from / snapshot_interval * snapshot_interval; done < until; ++done) {
        if (cursor.at == pieces_[piece].used) ++piece, cursor.at = 0;
        const std::string_view bytes(pieces_[piece].bytes.get(), pieces_[piece].used);
        if (!visit(done, take_operation(bytes, cursor, page, row_->key))) return;
    }
}

void held_run::state_at(long long operation, run_state& out) const {
    operation = std::clamp(operation, 0LL, operations_);
    const snapshot& s = snapshots_[static_cast<std::size_t>(operation / snapshot_interval)];
    run_counter counter{s.counts};
    out.marks = s.marks;
    out.last = s.last;
    replay(operation, operation, out.page, [&](long long, const logged_operation& logged) {
        counter.count(logged.op);
        note_marks(out.marks, out.last.kind, logged.op, logged.marks);
        out.last = logged.op;
        return true;
    });
    out.counts = counter.counts;
    out.counts.stack = stack_at(operation);
    out.operation = operation;
    out.done = operation == operations_;
    out.counts.in_order = out.done && in_order(row_->key, out.page.data(), count_);
}

// Decoded from the snapshot before the position: a move is seldom far.
held_run::found_operation held_run::next_of(long long operation, bool (*is)(op_kind)) const {
    operation = std::clamp(operation, 0LL, operations_);
    found_operation found;
    page_image page;
    replay(operation, operations_, page, [&](long long done, const logged_operation& logged) {
        if (done < operation || !is(logged.op.kind)) return true;
        found = {done + 1, logged.op};
        return false;
    });
    return found;
}

run_highlights held_run::highlights(long long operation) const {
    run_state state;
    state_at(operation, state);
    return state.marks;
}

std::string held_run::operation_words(const run_state& state) const {
    if (state.operation <= 0) return {};
    return view_words(event_of(state.last, state.page.data(), state.counts.checkpoints),
                      state.page.data(), row_->key == sort_key::cell);
}

// A piece's room is taken as it is written: what is held is what is used
// (left uninitialized, as make_unique_for_overwrite would, which not every
// standard library has).
void held_run::add_piece() {
    pieces_.push_back({std::unique_ptr<char[]>(new char[piece_bytes]), 0});
}

std::size_t held_run::log_bytes() const {
    std::size_t bytes = 0;
    for (const log_piece& piece : pieces_) bytes += piece.used;
    return bytes;
}

std::string held_run::log() const {
    std::string bytes;
    bytes.reserve(log_bytes());
    for (const log_piece& piece : pieces_) bytes.append(piece.bytes.get(), piece.used);
    return bytes;
}

std::size_t held_run::memory_bytes() const {
    std::size_t bytes = log_bytes();
    bytes += (checkpoint_ops_.capacity() + comparison_ops_.capacity()) * sizeof(std::uint32_t);
    bytes += stack_rises_.capacity() * sizeof(stack_rises_[0]);
    for (const snapshot& s : snapshots_) bytes += sizeof(snapshot) + s.page.capacity();
    return bytes;
}

}  // namespace ravelbox::lab
