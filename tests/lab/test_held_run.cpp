// The held run: wherever a walk of steps and seeks lands, the page and the
// counts are those of a fresh run of the routine stopped right there.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lab/counting.h"
#include "lab/held_run.h"
#include "lab/lab_page.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {
namespace {

struct stopped {};

// A fresh run that stops (by throwing out of the routine) once it has made
// `stop_at` operations, counting as the lab counts.
class stopping_observer final : public page_observer {
  public:
    stopping_observer(long long stop_at, const std::uint8_t* bytes, std::size_t size)
        : stop_at_(stop_at), bytes_(bytes), size_(size) {}

    run_counts counts;
    page_image page;
    bool last_was_checkpoint = false;

    void read(int, std::uint8_t) override { ++counts.reads, made(false); }
    void read_cell(int, std::uint8_t, std::uint8_t) override { ++counts.reads, made(false); }
    void compared(compared_key, relation, compared_key, bool) override {
        ++counts.comparisons, made(false);
    }
    void stored(int, std::uint8_t) override { ++counts.stores, made(false); }
    void exchanged(int, int, bool) override {
        ++counts.exchanges, counts.reads += 2, counts.stores += 2;
        made(false);
    }
    std::uint16_t checkpoint() override {
        ++counts.checkpoints;
        made(true);
        return 0;
    }
    void range_opened() override {
        if (!over_) counts.stack = std::max(counts.stack, ++open_);
    }
    void range_closed() override { --open_; }
    void ranges_pending(int entries) override {
        if (!over_) counts.stack = std::max(counts.stack, entries);
    }

  private:
    void made(bool checkpoint) {
        ++counts.events;
        last_was_checkpoint = checkpoint;
        if (counts.events < stop_at_) return;
        page.assign(bytes_, bytes_ + size_);
        over_ = true;
        throw stopped{};
    }

    long long stop_at_;
    const std::uint8_t* bytes_;
    std::size_t size_;
    int open_ = 0;
    bool over_ = false;
};

struct fresh_stop {
    run_counts counts;
    page_image page;
    bool at_checkpoint = false;  // the last operation was a checkpoint
};

fresh_stop run_stopped_at(const algorithm_row& row, const page_image& start, long long at,
                          long long total) {
    fresh_stop result;
    if (at == 0) {
        result.page = start;
        return result;
    }
    if (at >= total) {
        result.counts = count_run(row, start, page_cells);
        page_image bytes = start;
        row.plain(bytes.data(), page_cells);
        result.page = bytes;
        return result;
    }
    page_image bytes = start;
    stopping_observer observer(at, bytes.data(), bytes.size());
    try {
        row.observed(observed_view{bytes.data(), &observer}, page_cells, 0);
    } catch (const stopped&) {
    }
    result.counts = observer.counts;
    result.page = observer.page;
    result.at_checkpoint = observer.last_was_checkpoint;
    return result;
}

void expect_same(const run_counts& a, const run_counts& b, const std::string& where) {
    EXPECT_EQ(a.comparisons, b.comparisons) << where;
    EXPECT_EQ(a.reads, b.reads) << where;
    EXPECT_EQ(a.stores, b.stores) << where;
    EXPECT_EQ(a.exchanges, b.exchanges) << where;
    EXPECT_EQ(a.checkpoints, b.checkpoints) << where;
    EXPECT_EQ(a.events, b.events) << where;
    EXPECT_EQ(a.stack, b.stack) << where;
}

// A shaped page, nearly in order, unlike the random one.
page_image nearly_sorted_page() {
    page_choice choice;
    choice.shape = find_shape("nearly-sorted");
    page_image page;
    EXPECT_TRUE(load_page(choice, page_cells, page));
    return page;
}

page_image first_random_page() {
    page_image page;
    EXPECT_TRUE(load_page({}, page));
    return page;
}

enum class move { operation_on, operation_back, checkpoint_on, checkpoint_back, home, end, seek };

void walk(const algorithm_row& row, const page_image& start, unsigned seed) {
    const held_run run(row, start);
    const long long total = run.operations();
    EXPECT_EQ(run.checkpoints(), run.final_counts().checkpoints) << row.name;
    std::mt19937 rng(seed);
    long long at = 0;
    run_state state;
    for (int n = 0; n < 14; ++n) {
        const auto m = static_cast<move>(rng() % 7);
        const long long before = at;
        const long long checkpoints_before =
            run_stopped_at(row, start, at, total).counts.checkpoints;
        switch (m) {
            case move::operation_on:
                at = std::min(at + 1, total);
                break;
            case move::operation_back:
                at = std::max(at - 1, 0LL);
                break;
            case move::checkpoint_on:
                at = run.next_checkpoint(at);
                break;
            case move::checkpoint_back:
                at = run.previous_checkpoint(at);
                break;
            case move::home:
                at = 0;
                break;
            case move::end:
                at = total;
                break;
            case move::seek:
                at = total == 0 ? 0 : static_cast<long long>(rng() % (total + 1));
                break;
        }
        const std::string where = std::string(row.name) + ", move " +
                                  std::to_string(static_cast<int>(m)) + " to operation " +
                                  std::to_string(at) + " of " + std::to_string(total);
        run.state_at(at, state);
        const fresh_stop fresh = run_stopped_at(row, start, at, total);
        expect_same(state.counts, fresh.counts, where);
        EXPECT_TRUE(state.page == fresh.page) << where;
        EXPECT_EQ(state.done, at == total) << where;
        EXPECT_EQ(state.counts.checkpoints, run.checkpoints_at(at)) << where;
        EXPECT_EQ(state.counts.comparisons, run.comparisons_at(at)) << where;
        // The k-th comparison's position is the first that has k of them.
        const long long k = state.counts.comparisons;
        EXPECT_LE(run.comparison_operation(k), at) << where;
        if (k < run.comparisons()) {
            EXPECT_GT(run.comparison_operation(k + 1), at) << where;
        }
        // A checkpoint step lands on the next or previous pause itself, and
        // passes none on its way.
        const bool checkpoint_move = m == move::checkpoint_on || m == move::checkpoint_back;
        if (checkpoint_move && at > 0 && at < total) {
            EXPECT_TRUE(fresh.at_checkpoint) << where;
            const long long nearer = m == move::checkpoint_on ? at - 1 : before - 1;
            const long long passed = run_stopped_at(row, start, nearer, total).counts.checkpoints;
            EXPECT_EQ(passed,
                      m == move::checkpoint_on ? checkpoints_before : fresh.counts.checkpoints)
                << where;
        }
    }
    run.state_at(total, state);
    expect_same(state.counts, count_run(row, start, page_cells), row.name);
    EXPECT_EQ(state.counts.in_order, count_run(row, start, page_cells).in_order) << row.name;
}

TEST(held_run, a_random_walk_lands_where_a_fresh_run_stops) {
    const page_image pages[] = {first_random_page(), nearly_sorted_page()};
    unsigned seed = 1;
    for (const algorithm_row& row : algorithm_table)
        for (const page_image& page : pages) walk(row, page, seed++);
}

// The page at checkpoint k is the one the trace gives replayed to its k-th
// checkpoint: here the first pauses of quicksort, walked one by one.
TEST(held_run, checkpoints_in_turn_are_the_pauses_in_turn) {
    const algorithm_row& row = *find_algorithm("quicksort");
    const page_image start = first_random_page();
    const held_run run(row, start);
    long long at = 0;
    run_state state;
    for (int k = 1; k <= 5; ++k) {
        at = run.next_checkpoint(at);
        EXPECT_EQ(at, run.checkpoint_operation(k));
        run.state_at(at, state);
        EXPECT_EQ(state.counts.checkpoints, k);
        EXPECT_EQ(run.operation_words(state), "checkpoint " + std::to_string(k));
    }
    for (int k = 4; k >= 0; --k) {
        at = run.previous_checkpoint(at);
        EXPECT_EQ(at, run.checkpoint_operation(k));
    }
    EXPECT_EQ(at, 0);
}

// What the panel highlights and says: the last comparison's cells and words,
// and an exchange's two cells.
TEST(held_run, the_last_operation_highlighted_and_in_words) {
    const algorithm_row& row = *find_algorithm("bubble sort");
    const held_run run(row, first_random_page());
    run_state state;
    // Bubble sort reads two neighbours into locals and compares them: the
    // cells are those they were read from.
    run.state_at(3, state);
    EXPECT_EQ(run.operation_words(state),
              "compare the character held aside '#' (35) with the character held aside ')' (41): "
              "less");
    const run_highlights h = run.highlights(3);
    EXPECT_EQ(h.compared[0], 1);
    EXPECT_EQ(h.compared[1], 0);
    EXPECT_EQ(h.stored[0], -1);
    // At its first pause it has exchanged the first pair out of order.
    const long long first = run.checkpoint_operation(1);
    run.state_at(first, state);
    const run_highlights e = run.highlights(first);
    EXPECT_EQ(e.stored[1] - e.stored[0], 1);
    EXPECT_NE(e.compared[0], -1);
    EXPECT_EQ(run.operation_words(state), "checkpoint 1");
    EXPECT_EQ(run.highlights(0).compared[0], -1);
    EXPECT_EQ(run.operation_words({}), "");
}

}  // namespace
}  // namespace ravelbox::lab
