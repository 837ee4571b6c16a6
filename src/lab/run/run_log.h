// A run's operations packed small: the one encoding of an operation, kept by
// the held run and deflated onto the lesson page, whose player
// (web/player.js) reads the same bytes. Each operation is written once, as
// the routine makes it, and read back in order from a cursor against the
// page as it stood then; see run_log.cpp for the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lab/run/counting.h"
#include "lab/run/lab_page.h"

namespace ravelbox::lab {

// The cells of the last comparison and of the last store or exchange since
// the checkpoint before: what a panel marks. -1 where there is none.
struct run_highlights {
    int compared[2] = {-1, -1};
    int stored[2] = {-1, -1};
};

// The cells a comparison's keys are marked on: an operand's own cell, or for
// a key held aside the cell its character was last read from since the
// checkpoint before (-1 when none).
struct compare_marks {
    int cells[2] = {held_aside, held_aside};
};

// An operation as the log holds it: what the trace says, and its marks.
struct logged_operation {
    operation op;
    compare_marks marks;
};

// The marks after `op` (a comparison marked on `compared`), made after an
// operation of kind `previous`: the first operation after a checkpoint
// starts with none, so that at the checkpoint itself the marks are those of
// the operations before it.
inline void note_marks(run_highlights& marks, op_kind previous, const operation& op,
                       const compare_marks& compared) {
    if (previous == op_kind::checkpoint) marks = {};
    if (op.kind == op_kind::compare) {
        marks.compared[0] = compared.cells[0];
        marks.compared[1] = compared.cells[1];
    } else if (op.kind == op_kind::store || op.kind == op_kind::exchange ||
               op.kind == op_kind::exchange_cells) {
        marks.stored[0] = op.cell;
        marks.stored[1] = op.cell_b;
    }
}

// Operations of a kind mostly come from one line of the routine: the log
// names an operation's line only when it is not that of the kind's last.
constexpr int logged_kinds = 8;  // the kinds' 3 bits
using kind_lines = std::array<int, logged_kinds>;

// Where the next operation starts, the cell the next delta counts from, and
// the line each kind of operation was made on last.
struct log_cursor {
    std::size_t at = 0;
    int previous_cell = 0;
    kind_lines lines{};
};

// Where an operation's bytes go: room for the most an operation takes, a
// new line's 3 and a comparison's 1 + 2 * 4 + 2 * 3.
struct op_bytes {
    static constexpr std::size_t most = 19;
    char* at;
    int size = 0;
};

inline void put_byte(op_bytes& bytes, int byte) {
    bytes.at[bytes.size++] = static_cast<char>(byte & 0xFF);
}

// A cell as the difference from the one named before, or escaped whole.
constexpr int log_escape = 0x80;
constexpr int nearest_delta = -125;  // below it, the escape and the two codes of a key held aside
constexpr int farthest_delta = 127;

// Packs the operations of a run on a live page of `count` cells ordered by
// `key`, as they are made.
class log_writer {
  public:
    log_writer(sort_key key, const std::uint8_t* page, int count)
        : key_(key), page_(page), count_(count) {}

    // Packs the operation (none for a range's); a comparison's marks. Inline,
    // so that a caller that knows the kind makes no choice of it here, and
    // the fields go on in registers.
    compare_marks put(const operation& op, op_bytes& bytes) {
        bytes.size = 0;
        if (is_operation(op.kind)) put_line(op.kind, op.line, bytes);
        switch (op.kind) {
            case op_kind::read:
            case op_kind::read_cell:
                put_read(op.kind, op.cell, op.value, bytes);
                break;
            case op_kind::compare:
                return put_compare(op.how, op.result, {op.cell, op.cell_b}, {op.value, op.value_b},
                                   bytes);
            case op_kind::store:
                put_store(op.cell, op.value, bytes);
                break;
            case op_kind::exchange:
            case op_kind::exchange_cells:
                put_exchange(op.kind, op.cell, op.cell_b, bytes);
                break;
            case op_kind::checkpoint:
                put_checkpoint(bytes);
                break;
            default:
                break;  // a range's: counted, not logged
        }
        return {};
    }
    // The cell the next delta counts from, and the kinds' last lines.
    int previous_cell() const { return previous_cell_; }
    const kind_lines& lines() const { return lines_; }

  private:
    struct pair {
        int a, b;
    };
    void put_line(op_kind kind, int line, op_bytes& bytes) {
        int& last = lines_[static_cast<std::size_t>(kind)];
        if (line != last) put_new_line(line - last, line, bytes);
        last = line;
    }
    void put_new_line(int delta, int line, op_bytes& bytes);
    void put_read(op_kind kind, int cell, int c, op_bytes& bytes);
    compare_marks put_compare(relation how, bool result, pair cells, pair keys, op_bytes& bytes);
    void put_store(int cell, int c, op_bytes& bytes);
    void put_exchange(op_kind kind, int a, int b, op_bytes& bytes);
    void put_checkpoint(op_bytes& bytes);
    void put_cell(int cell, op_bytes& bytes) {
        const int d = cell - previous_cell_;
        if (d >= nearest_delta && d <= farthest_delta) {
            put_byte(bytes, d);
        } else {
            put_byte(bytes, log_escape);
            put_byte(bytes, cell);
            put_byte(bytes, cell >> 8);
        }
        previous_cell_ = cell;
    }
    void put_held_aside(int key, op_bytes& bytes, int& mark);
    int key_delta(int from, int key) const;
    int marked_cell(int key) const;
    int key_origin(int mark) const;

    sort_key key_;
    const std::uint8_t* page_;
    int count_;
    int previous_cell_ = 0;
    kind_lines lines_{};
    // Where each character was last read, and in which stretch between two
    // checkpoints: a key held aside is marked where its character was read.
    std::array<int, 256> read_at_{};
    std::array<long long, 256> read_in_{};
    long long stretch_ = 1;
};

// The operation at the cursor, its keys as the page held them when it was
// made, applied to the page; the cursor moves past it. `bytes` holds whole
// operations (the log, or a piece of it) and the cursor is on one.
logged_operation take_operation(std::string_view bytes, log_cursor& cursor, page_image& page,
                                sort_key key);

}  // namespace ravelbox::lab
