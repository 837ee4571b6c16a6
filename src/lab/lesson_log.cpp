#include "lab/lesson_log.h"

#include <algorithm>

#include "sorts/observed_view.h"

namespace ravelbox::lab {

namespace {

// The bytes of one operation: a first byte with the kind in bits 0-2 (a
// comparison adds its relation in bits 3-5 and its result in bit 6), then
// its cells, each as the difference from the cell named before it, one
// signed byte, or 0x80 and the cell in two bytes (0xFFFF: a key held aside).
// A store adds its character. A comparison adds, for each operand, where its
// key is: one signed byte d, the key of the cell d cells from the operand's
// cell (held aside: from the cell read last), as the page holds it then; or
// 0x80 and the key in two bytes. The characters read and exchanged are the
// page's, so they are not kept. A read, a checkpoint and an exchange of
// neighbours cost two bytes or less, before the deflate that follows.
static_assert(static_cast<int>(op_kind::checkpoint) < 8, "an operation's kind fits bits 0-2");
constexpr std::uint8_t escape = 0x80;
constexpr int held_aside_code = 0xFFFF;
constexpr int key_search = 8;

class holding_observer final : public page_observer {
  public:
    holding_observer(const algorithm_row& row, const std::uint8_t* bytes, int count)
        : row_(row), bytes_(bytes), count_(count) {}

    lesson_log run;
    run_counter counter;

    void read(int cell, std::uint8_t) override {
        counter.read();
        op(op_kind::read);
        put_cell(cell);
        last_read_ = cell;
    }
    void read_cell(int cell, std::uint8_t, std::uint8_t) override {
        counter.read();
        op(op_kind::read_cell);
        put_cell(cell);
        last_read_ = cell;
    }
    void compared(compared_key a, relation r, compared_key b, bool result) override {
        counter.compared();
        op(op_kind::compare,
           static_cast<std::uint8_t>(static_cast<unsigned>(r) << 3 | (result ? 0x40u : 0u)));
        put_cell(a.cell);
        put_cell(b.cell);
        put_key(a);
        put_key(b);
    }
    void stored(int cell, std::uint8_t c) override {
        counter.stored();
        op(op_kind::store);
        put_cell(cell);
        put(c);
    }
    void exchanged(int a, int b, bool whole_cells) override {
        counter.exchanged();
        op(whole_cells ? op_kind::exchange_cells : op_kind::exchange);
        put_cell(a);
        put_cell(b);
    }
    std::uint16_t checkpoint() override {
        counter.checkpoint();
        op(op_kind::checkpoint);
        return 0;
    }
    void range_opened() override { rise(counter.range_opened()); }
    void range_closed() override { counter.range_closed(); }
    void ranges_pending(int entries) override { rise(counter.ranges_pending(entries)); }

  private:
    void put(int byte) { run.operations += static_cast<char>(byte & 0xFF); }
    void put_two(int value) {
        put(value);
        put(value >> 8);
    }
    void op(op_kind kind, std::uint8_t more = 0) { put(static_cast<std::uint8_t>(kind) | more); }
    void put_cell(int cell) {
        if (cell == held_aside) {
            put(escape);
            put_two(held_aside_code);
            return;
        }
        const int d = cell - previous_cell_;
        if (d > -128 && d < 128) {
            put(d);
        } else {
            put(escape);
            put_two(cell);
        }
        previous_cell_ = cell;
    }
    void put_key(compared_key k) {
        const int from = k.cell == held_aside ? last_read_ : k.cell;
        // Nearest first, so that the search finds the cell itself when it can.
        for (int step = 0; step <= 2 * key_search; ++step) {
            const int d = step % 2 == 0 ? step / 2 : -(step + 1) / 2;
            const int cell = from + d;
            if (from < 0 || cell < 0 || cell >= count_) continue;
            if (key_in_cell(row_.key, bytes_ + 2 * cell) == k.key) {
                put(d);
                return;
            }
        }
        put(escape);
        put_two(k.key);
    }
    void rise(bool grew) {
        if (grew) run.stack_rises.emplace_back(counter.counts.events, counter.counts.stack);
    }

    const algorithm_row& row_;
    const std::uint8_t* bytes_;
    int count_;
    int previous_cell_ = 0;
    int last_read_ = -1;
};

}  // namespace

lesson_log log_run(const algorithm_row& row, const page_image& page, int count) {
    page_image bytes = page;
    holding_observer observer(row, bytes.data(), count);
    observer.run.row = &row;
    row.observed(observed_view{bytes.data(), &observer}, static_cast<std::int16_t>(count), 0);
    observer.run.counts = observer.counter.counts;
    observer.run.counts.in_order = in_order(row.key, bytes.data(), count);
    return std::move(observer.run);
}

}  // namespace ravelbox::lab
