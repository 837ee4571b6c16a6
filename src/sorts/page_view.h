// The program's page views (the contract is `page_view` in
// sorts/sort_contract.h): screen_view is the real page, where every store
// shows and every checkpoint is a step call; plain_view is a plain byte array
// with no checkpoints, the limit that the benchmarks hold the real run
// against. The lab's observed_view is in sorts/observed_view.h; open_range and
// note_pending are there for it alone and cost nothing here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sorts/sort_contract.h"
#include "sorts/tick_break.h"

namespace ravelbox {

// A routine's note of its pending ranges, which only an observer reads. Like
// the observer's, it is a scope (the destructor says so), so that the routine
// may hold it in a local that it never uses.
struct unobserved_range {
    ~unobserved_range() {}
};

struct screen_view {
    page_ref page;

    std::uint8_t chr(int cell) const { return page_byte(page, cell_offset(cell)); }
    void set_chr(int cell, std::uint8_t c) const { set_page_byte(page, cell_offset(cell), c); }
    std::int8_t char_key(int cell) const { return ravelbox::char_key(page, cell); }
    std::int16_t cell_key(int cell) const { return ravelbox::cell_key(page, cell); }
    std::int8_t key_of(std::uint8_t c) const { return static_cast<std::int8_t>(c); }
    void swap_chars(std::ptrdiff_t a, std::ptrdiff_t b) const { ravelbox::swap_chars(page, a, b); }
    // The stores swap_chars makes, in its order, without its reads.
    void swap_read_chars(int a, int b, std::uint8_t ca, std::uint8_t cb) const {
        set_chr(a, cb);
        set_chr(b, ca);
    }
    void swap_cells(std::int16_t i, std::int16_t j) const { ravelbox::swap_cells(page, i, j); }
    std::uint16_t step(std::int16_t slow) const { return ravelbox::step(slow); }
    unobserved_range open_range() const { return {}; }
    void note_pending(int) const {}
};

// The real page for an unslowed run: the same checkpoints, each only the load
// of the break flag, so a routine's inner loop carries no delay test. A break
// is the rare case: said so here, g++ puts the way out of the routine aside and
// keeps the loop compact (said inside step, it is lost on the way).
struct unslowed_screen_view : screen_view {
    std::uint16_t step(std::int16_t) const {
        return static_cast<std::uint16_t>(__builtin_expect(ravelbox::step(0), 0));
    }
};

static_assert(page_view<screen_view>);
static_assert(page_view<unslowed_screen_view>);

// Runs `sort` over the page with the view that fits the slow factor.
template <class Sort>
void on_screen(Sort sort, page_ref page, std::int16_t count, std::int16_t slow) {
    if (slow > 0)
        sort(screen_view{page}, count, slow);
    else
        sort(unslowed_screen_view{{page}}, count, std::int16_t{0});
}

struct plain_view {
    std::uint8_t* bytes;

    std::uint8_t chr(int cell) const { return bytes[cell_offset(cell)]; }
    void set_chr(int cell, std::uint8_t c) const { bytes[cell_offset(cell)] = c; }
    std::int8_t char_key(int cell) const {
        return static_cast<std::int8_t>(bytes[cell_offset(cell)]);
    }
    std::int16_t cell_key(int cell) const {
        return static_cast<std::int16_t>(bytes[cell_offset(cell)] | bytes[cell_offset(cell) + 1]
                                                                        << 8);
    }
    std::int8_t key_of(std::uint8_t c) const { return static_cast<std::int8_t>(c); }
    void swap_read_chars(int a, int b, std::uint8_t ca, std::uint8_t cb) const {
        set_chr(a, cb);
        set_chr(b, ca);
    }
    void swap_chars(std::ptrdiff_t a, std::ptrdiff_t b) const {
        std::uint8_t kept = bytes[a];
        bytes[a] = bytes[b];
        bytes[b] = kept;
    }
    void swap_cells(std::int16_t i, std::int16_t j) const {
        swap_chars(cell_offset(i), cell_offset(j));
        swap_chars(cell_offset(i) + 1, cell_offset(j) + 1);
    }
    std::uint16_t step(std::int16_t) const { return 0; }
    unobserved_range open_range() const { return {}; }
    void note_pending(int) const {}
};
static_assert(page_view<plain_view>);

}  // namespace ravelbox
