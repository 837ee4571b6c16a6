// The page for the companion tools: a plain byte array whose every read,
// comparison, store, exchange and checkpoint is told to an observer, so that
// the lab counts, traces and checks the very routine code the program runs.
// Its keys are values that tell the observer when they are compared: a
// comparison is seen exactly where the routine makes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sorts/code_line.h"
#include "sorts/sort_contract.h"

namespace ravelbox {

// How the routine compared two keys, left operand first.
enum class relation : std::uint8_t { less, greater, less_equal, greater_equal, equal, not_equal };

// One operand of a comparison: its key and the cell it was read from, or
// held_aside for a character the routine had read before and kept.
constexpr int held_aside = -1;
struct compared_key {
    int key;
    int cell;
};

class page_observer {
  public:
    // The line of the primitive called last, set before the observer is
    // told of it. A comparison, made in a key's operator where no call site
    // is known, takes the line of the key made last: the later operand.
    int line = 0;
    // False for a recorder whose sink keeps no line (counting, a trace): a
    // routine whose line costs a lookup (a routine file's) then spares it.
    bool lines_wanted = true;

    virtual void read(int cell, std::uint8_t character) = 0;
    virtual void read_cell(int cell, std::uint8_t character, std::uint8_t attribute) = 0;
    virtual void compared(compared_key a, relation r, compared_key b, bool result) = 0;
    virtual void stored(int cell, std::uint8_t character) = 0;
    // After the exchange of the characters, or of the whole cells, a and b.
    virtual void exchanged(int a, int b, bool whole_cells) = 0;
    // A step call; the result is the break flag the routine gets.
    virtual std::uint16_t checkpoint() = 0;
    // A recursive routine's call begins or ends; a routine with a range
    // stack of its own says how many entries it holds after a push.
    virtual void range_opened() = 0;
    virtual void range_closed() = 0;
    virtual void ranges_pending(int entries) = 0;

  protected:
    ~page_observer() = default;
};

template <class Key>
struct observed_key {
    Key value;
    int cell;
    page_observer* observer;

    bool tell(relation r, const observed_key& b, bool result) const {
        observer->compared({value, cell}, r, {b.value, b.cell}, result);
        return result;
    }
    friend bool operator<(const observed_key& a, const observed_key& b) {
        return a.tell(relation::less, b, a.value < b.value);
    }
    friend bool operator>(const observed_key& a, const observed_key& b) {
        return a.tell(relation::greater, b, a.value > b.value);
    }
    friend bool operator<=(const observed_key& a, const observed_key& b) {
        return a.tell(relation::less_equal, b, a.value <= b.value);
    }
    friend bool operator>=(const observed_key& a, const observed_key& b) {
        return a.tell(relation::greater_equal, b, a.value >= b.value);
    }
    friend bool operator==(const observed_key& a, const observed_key& b) {
        return a.tell(relation::equal, b, a.value == b.value);
    }
    friend bool operator!=(const observed_key& a, const observed_key& b) {
        return a.tell(relation::not_equal, b, a.value != b.value);
    }
};

// Open while a recursive routine's call is.
class observed_range {
  public:
    explicit observed_range(page_observer* observer) : observer_(observer) {
        observer_->range_opened();
    }
    ~observed_range() { observer_->range_closed(); }
    observed_range(const observed_range&) = delete;
    observed_range& operator=(const observed_range&) = delete;

  private:
    page_observer* observer_;
};

struct observed_view {
    std::uint8_t* bytes;  // character byte, attribute byte, cell by cell
    page_observer* observer;

    std::uint8_t chr(int cell, code_line at = code_line(__builtin_LINE())) const {
        const std::uint8_t c = bytes[cell_offset(cell)];
        observer->line = at.number;
        observer->read(cell, c);
        return c;
    }
    void set_chr(int cell, std::uint8_t c, code_line at = code_line(__builtin_LINE())) const {
        bytes[cell_offset(cell)] = c;
        observer->line = at.number;
        observer->stored(cell, c);
    }
    observed_key<std::int8_t> char_key(int cell, code_line at = code_line(__builtin_LINE())) const {
        return {static_cast<std::int8_t>(chr(cell, at)), cell, observer};
    }
    observed_key<std::int16_t> cell_key(int cell,
                                        code_line at = code_line(__builtin_LINE())) const {
        const std::uint8_t c = bytes[cell_offset(cell)];
        const std::uint8_t a = bytes[cell_offset(cell) + 1];
        observer->line = at.number;
        observer->read_cell(cell, c, a);
        return {static_cast<std::int16_t>(c | a << 8), cell, observer};
    }
    // Tells nothing, but a comparison of the key is made on its line.
    observed_key<std::int8_t> key_of(std::uint8_t c,
                                     code_line at = code_line(__builtin_LINE())) const {
        observer->line = at.number;
        return {static_cast<std::int8_t>(c), held_aside, observer};
    }
    // Told as the exchange it is.
    void swap_read_chars(int a, int b, std::uint8_t ca, std::uint8_t cb,
                         code_line at = code_line(__builtin_LINE())) const {
        bytes[cell_offset(a)] = cb;
        bytes[cell_offset(b)] = ca;
        observer->line = at.number;
        observer->exchanged(a, b, false);
    }
    void swap_chars(std::ptrdiff_t a, std::ptrdiff_t b,
                    code_line at = code_line(__builtin_LINE())) const {
        const std::uint8_t kept = bytes[a];
        bytes[a] = bytes[b];
        bytes[b] = kept;
        observer->line = at.number;
        observer->exchanged(static_cast<int>(a / 2), static_cast<int>(b / 2), false);
    }
    void swap_cells(std::int16_t i, std::int16_t j,
                    code_line at = code_line(__builtin_LINE())) const {
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t kept = bytes[cell_offset(i) + k];
            bytes[cell_offset(i) + k] = bytes[cell_offset(j) + k];
            bytes[cell_offset(j) + k] = kept;
        }
        observer->line = at.number;
        observer->exchanged(i, j, true);
    }
    std::uint16_t step(std::int16_t, code_line at = code_line(__builtin_LINE())) const {
        observer->line = at.number;
        return observer->checkpoint();
    }
    observed_range open_range() const { return observed_range{observer}; }
    void note_pending(int entries) const { observer->ranges_pending(entries); }
};
static_assert(page_view<observed_view>);

}  // namespace ravelbox
