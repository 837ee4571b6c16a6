#include "lab/run/run_log.h"

namespace ravelbox::lab {

namespace {

// The bytes of one operation: a first byte with the kind in bits 0-2 (a
// comparison adds its relation in bits 3-5, its result in bit 6, and in
// bit 7 that both keys are those of their cells, as most are), then its
// cells, each as the difference from the cell named before it, one signed
// byte of -125 to 127, or 0x80 and the cell in two bytes. A store adds its
// character. A comparison's operand held aside is 0x81 when no read since
// the checkpoint before gave its character, or 0x82 and the cell it is
// marked on, written as a cell is. Then, without bit 7, for each operand,
// where its key is: one signed byte d, the key of the cell d cells from the
// operand's cell or mark (with no mark, the cell named last) as the page
// holds it then; or 0x80 and the key in two bytes. The characters read and
// exchanged are the page's, so they are not kept. A read and a checkpoint
// cost two bytes or less, an exchange of neighbours three, before any
// deflate.
//
// An operation made on another line than the last of its kind is preceded
// by its line: a byte of 7 in bits 0-2 (no kind's) and in bits 3-7 the
// difference from that line plus 16, for -16 to 14; or 0xFF and the line in
// two bytes.
static_assert(static_cast<int>(op_kind::checkpoint) < 7, "an operation's kind fits bits 0-2");
constexpr int line_mark = 7;
constexpr int nearest_line = -16;
constexpr int farthest_line = 14;
constexpr int line_escape = 0xFF;
constexpr int escape = log_escape;
constexpr int held_unmarked = 0x81;
constexpr int held_marked = 0x82;
constexpr int key_search = 8;
constexpr int keys_in_place = 0x80;

void put_two(op_bytes& bytes, int value) {
    put_byte(bytes, value);
    put_byte(bytes, value >> 8);
}

struct reader {
    std::string_view bytes;
    log_cursor& cursor;

    int byte() { return static_cast<std::uint8_t>(bytes[cursor.at++]); }
    int two() {
        const int low = byte();
        return low | byte() << 8;
    }
    int cell_after(int first) {
        cursor.previous_cell =
            first == escape ? two() : cursor.previous_cell + static_cast<std::int8_t>(first);
        return cursor.previous_cell;
    }
    int cell() { return cell_after(byte()); }
    // The operation's first byte, past the line named before it, and the
    // operation's line.
    int first(int& line) {
        const int head = byte();
        if ((head & 7) != line_mark) {
            line = cursor.lines[static_cast<std::size_t>(head & 7)];
            return head;
        }
        const int whole = head == line_escape ? two() : -1;
        const int op = byte();
        int& last = cursor.lines[static_cast<std::size_t>(op & 7)];
        last = whole >= 0 ? whole : last + (head >> 3) + nearest_line;
        line = last;
        return op;
    }
    // An operand: its cell, and the cell it is marked on.
    void operand(int& cell, int& mark) {
        const int first = byte();
        if (first == held_unmarked || first == held_marked) {
            cell = held_aside;
            mark = first == held_marked ? this->cell() : held_aside;
        } else {
            cell = mark = cell_after(first);
        }
    }
    int key(int mark, const page_image& page, sort_key k, bool in_place) {
        const int from = mark == held_aside ? cursor.previous_cell : mark;
        const int first = in_place ? 0 : byte();
        if (first == escape) return static_cast<std::int16_t>(two());
        return key_in_cell(k, page.data() + 2 * (from + static_cast<std::int8_t>(first)));
    }
};

void swap_cells(page_image& page, int a, int b, int width) {
    for (int k = 0; k < width; ++k)
        std::swap(page[2 * std::size_t(a) + k], page[2 * std::size_t(b) + k]);
}

}  // namespace

void log_writer::put_new_line(int delta, int line, op_bytes& bytes) {
    if (delta >= nearest_line && delta <= farthest_line)
        return put_byte(bytes, line_mark | (delta - nearest_line) << 3);
    put_byte(bytes, line_escape);
    put_two(bytes, line);
}

void log_writer::put_read(op_kind kind, int cell, int c, op_bytes& bytes) {
    put_byte(bytes, static_cast<int>(kind));
    put_cell(cell, bytes);
    read_at_[c & 0xFF] = cell;
    read_in_[c & 0xFF] = stretch_;
}

compare_marks log_writer::put_compare(relation how, bool result, pair operands, pair keyed,
                                      op_bytes& bytes) {
    compare_marks marks;
    const int head = bytes.size;
    put_byte(bytes,
             static_cast<int>(op_kind::compare) | static_cast<int>(how) << 3 | (result ? 0x40 : 0));
    const int cells[2] = {operands.a, operands.b};
    const int keys[2] = {keyed.a, keyed.b};
    for (int k = 0; k < 2; ++k) {
        marks.cells[k] = cells[k];
        if (cells[k] == held_aside)
            put_held_aside(keys[k], bytes, marks.cells[k]);
        else
            put_cell(cells[k], bytes);
    }
    int d[2];
    for (int k = 0; k < 2; ++k) d[k] = key_delta(key_origin(marks.cells[k]), keys[k]);
    if (d[0] == 0 && d[1] == 0) {
        bytes.at[head] = static_cast<char>(bytes.at[head] | keys_in_place);
        return marks;
    }
    for (int k = 0; k < 2; ++k) {
        put_byte(bytes, d[k]);
        if (d[k] == escape) put_two(bytes, keys[k]);
    }
    return marks;
}

void log_writer::put_store(int cell, int c, op_bytes& bytes) {
    put_byte(bytes, static_cast<int>(op_kind::store));
    put_cell(cell, bytes);
    put_byte(bytes, c);
}

void log_writer::put_exchange(op_kind kind, int a, int b, op_bytes& bytes) {
    put_byte(bytes, static_cast<int>(kind));
    put_cell(a, bytes);
    put_cell(b, bytes);
}

void log_writer::put_checkpoint(op_bytes& bytes) {
    put_byte(bytes, static_cast<int>(op_kind::checkpoint));
    ++stretch_;
}

void log_writer::put_held_aside(int key, op_bytes& bytes, int& mark) {
    mark = marked_cell(key);
    if (mark == held_aside) return put_byte(bytes, held_unmarked);
    put_byte(bytes, held_marked);
    put_cell(mark, bytes);
}

int log_writer::key_origin(int mark) const {
    return mark == held_aside ? previous_cell_ : mark;
}

int log_writer::marked_cell(int key) const {
    const int c = key & 0xFF;
    return read_in_[c] == stretch_ ? read_at_[c] : held_aside;
}

// Where the key is from its origin, nearest first so that the search finds
// the cell itself when it can; escape when not near.
int log_writer::key_delta(int from, int key) const {
    for (int step = 0; step <= 2 * key_search; ++step) {
        const int d = step % 2 == 0 ? step / 2 : -(step + 1) / 2;
        const int cell = from + d;
        if (cell < 0 || cell >= count_) continue;
        if (key_in_cell(key_, page_ + 2 * cell) == key) return d;
    }
    return escape;
}

logged_operation take_operation(std::string_view bytes, log_cursor& cursor, page_image& page,
                                sort_key key) {
    reader in{bytes, cursor};
    int line = 0;
    const int first = in.first(line);
    const auto kind = static_cast<op_kind>(first & 7);
    logged_operation logged{operation_of(kind), {}};
    switch (kind) {
        case op_kind::read:
        case op_kind::read_cell: {
            const std::size_t at = 2 * std::size_t(in.cell());
            logged.op = operation_of(kind, static_cast<int>(at / 2), held_aside, page[at],
                                     kind == op_kind::read_cell ? page[at + 1] : 0);
            break;
        }
        case op_kind::compare: {
            int cells[2];
            int* marked = logged.marks.cells;
            for (int k = 0; k < 2; ++k) in.operand(cells[k], marked[k]);
            const bool in_place = (first & keys_in_place) != 0;
            const int key_a = in.key(marked[0], page, key, in_place);
            const int key_b = in.key(marked[1], page, key, in_place);
            logged.op = operation_of(kind, cells[0], cells[1], key_a, key_b,
                                     static_cast<relation>(first >> 3 & 7), (first & 0x40) != 0);
            break;
        }
        case op_kind::store: {
            const int cell = in.cell();
            const int c = in.byte();
            page[2 * std::size_t(cell)] = static_cast<std::uint8_t>(c);
            logged.op = operation_of(kind, cell, held_aside, c);
            break;
        }
        case op_kind::exchange:
        case op_kind::exchange_cells: {
            const int a = in.cell();
            const int b = in.cell();
            swap_cells(page, a, b, kind == op_kind::exchange ? 1 : 2);
            logged.op = operation_of(kind, a, b);
            break;
        }
        default:
            break;
    }
    logged.op.line = line;
    return logged;
}

}  // namespace ravelbox::lab
