// The held run: wherever a walk of steps and seeks lands, the page and the
// counts are those of a fresh run of the routine stopped right there.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/run/counting.h"
#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/run/run_log.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {
namespace {

// Carries nothing: the throw itself is the message. Only this type is caught in run_stopped_at, so
// any other exception still fails the test.
struct stopped {};

// A fresh run that stops (by throwing out of the routine) once it has made
// `stop_at` operations, counting as the lab counts.
class stopping_observer final : public page_observer {
  public:
    // The bytes are borrowed, not copied: they must be the very buffer the routine sorts, and must
    // stay in place until the stop. stop_at has to be 1 or more, since the test for it comes after
    // an operation is counted; size is in bytes, two to a cell.
    stopping_observer(long long stop_at, const std::uint8_t* bytes, std::size_t size)
        : stop_at_(stop_at), bytes_(bytes), size_(size) {}

    run_counts counts;
    page_image page;
    bool last_was_checkpoint = false;

    // The count goes up before made is called, because made may throw; the comma keeps that order.
    // A read of a whole cell counts one, like a read of a single byte.
    void read(int, std::uint8_t) override { ++counts.reads, made(false); }
    void read_cell(int, std::uint8_t, std::uint8_t) override { ++counts.reads, made(false); }
    void compared(compared_key, relation, compared_key, bool) override {
        ++counts.comparisons, made(false);
    }
    void stored(int, std::uint8_t) override { ++counts.stores, made(false); }
    // One operation, though it adds two reads and two stores: after a lone exchange events is 1,
    // reads 2 and stores 2. The sum of the counts is therefore not the number of operations.
    void exchanged(int, int, bool) override {
        ++counts.exchanges, counts.reads += 2, counts.stores += 2;
        made(false);
    }
    std::uint16_t checkpoint() override {
        ++counts.checkpoints;
        made(true);
        return 0;
    }
    // Opening a range is no operation, so a run cannot stop here. open_ is the present depth and
    // counts.stack the deepest seen.
    void range_opened() override {
        if (!over_) counts.stack = std::max(counts.stack, ++open_);
    }
    // Needs no guard, as a smaller depth cannot change the deepest one already noted.
    void range_closed() override { --open_; }
    // The routine reports its number of stored ranges itself here, so no depth is tracked. A
    // report of 0 matters too: it lifts the figure from -1, no stack, to 0, a stack not yet used.
    void ranges_pending(int entries) override {
        if (!over_) counts.stack = std::max(counts.stack, entries);
    }

  private:
    // The operation that reaches stop_at_ is itself counted, and the flag tells whether it was a
    // checkpoint. The page is copied at that moment, and over_ is set before the throw so that
    // range reports made while the routine unwinds leave the stack figure alone.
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

// at_checkpoint is filled in only for a stop inside the run; at the start and at the end it stays
// false whatever the last operation was.
struct fresh_stop {
    run_counts counts;
    page_image page;
    bool at_checkpoint = false;  // the last operation was a checkpoint
};

fresh_stop run_stopped_at(const algorithm_row& row, const page_image& start, long long at,
                          long long total) {
    fresh_stop result;
    // The observer can stop after the first operation at the earliest, so the untouched page needs
    // a case of its own.
    if (at == 0) {
        result.page = start;
        return result;
    }
    // A finished run is counted to its very end, with any range reported after the last operation,
    // which a stop at total would miss. Its page comes from the plain routine, so the held run is
    // also checked against code that has no observer.
    if (at >= total) {
        result.counts = count_run(row, start, page_cells);
        page_image bytes = start;
        row.plain(bytes.data(), page_cells);
        result.page = bytes;
        return result;
    }
    // Declared outside the try, so the buffer outlives the unwinding. The view and the observer
    // share it, and it must not be resized while they do.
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

// in_order is left out, because a run stopped midway never works it out; walk compares it once, at
// the end.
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

// The values are drawn as rng() % 7 and printed as numbers in the failure text, so a move added
// here needs that 7 raised.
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
    // The seed goes up with each pair of routine and page, so every walk has its own moves, yet
    // the same ones in each test run.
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
    // Each landing is the next start, so next_checkpoint must go strictly past the pause it stands
    // on.
    for (int k = 1; k <= 5; ++k) {
        at = run.next_checkpoint(at);
        EXPECT_EQ(at, run.checkpoint_operation(k));
        run.state_at(at, state);
        EXPECT_EQ(state.counts.checkpoints, k);
        EXPECT_EQ(run.operation_words(state), "checkpoint " + std::to_string(k));
    }
    // Starts on pause 5. The last step, back from pause 1, finds none before it and lands on
    // operation 0, which checkpoint_operation(0) must give as well.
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
    // Before the first operation there is nothing to highlight, and a state never filled in has no
    // words.
    EXPECT_EQ(run.highlights(0).compared[0], -1);
    EXPECT_EQ(run.operation_words({}), "");
}

// The hand-made run the player's test reads too (tests/lab/hand_run.txt).
struct hand_step {
    operation op;
    run_highlights marks;
};
struct hand_run {
    page_image start;
    std::vector<hand_step> steps;
    std::string bytes;
};

const char* const kind_names[] = {"read",     "read_cell",      "compare",   "store",
                                  "exchange", "exchange_cells", "checkpoint"};

op_kind kind_named(const std::string& name) {
    for (int k = 0; k < 7; ++k)
        if (name == kind_names[k]) return static_cast<op_kind>(k);
    ADD_FAILURE() << "no kind " << name;
    return op_kind::checkpoint;
}

hand_run read_hand_run() {
    const std::string file = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
    std::ifstream in(file + "/hand_run.txt");
    EXPECT_TRUE(in) << file;
    hand_run run;
    run.start.assign(2 * page_cells, 0);
    for (int i = 0; i < page_cells; ++i) run.start[2 * std::size_t(i) + 1] = 7;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        int v = 0;
        if (first == "start") {
            for (std::size_t cell = 0; words >> v; ++cell)
                run.start[2 * cell] = static_cast<std::uint8_t>(v);
        } else if (first == "bytes") {
            for (std::string hex; words >> hex;)
                run.bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
        } else {
            std::string kind;
            std::string colon;
            int f[7];
            hand_step step;
            words >> kind >> f[0] >> f[1] >> f[2] >> f[3] >> f[4] >> f[5] >> f[6] >> colon >>
                step.marks.compared[0] >> step.marks.compared[1] >> step.marks.stored[0] >>
                step.marks.stored[1];
            step.op = operation_of(kind_named(kind), f[0], f[1], f[2], f[3],
                                   static_cast<relation>(f[4]), f[5] != 0);
            step.op.line = f[6];
            run.steps.push_back(step);
        }
    }
    return run;
}

void expect_marks(const run_highlights& got, const run_highlights& want, const std::string& where) {
    EXPECT_EQ(got.compared[0], want.compared[0]) << where;
    EXPECT_EQ(got.compared[1], want.compared[1]) << where;
    EXPECT_EQ(got.stored[0], want.stored[0]) << where;
    EXPECT_EQ(got.stored[1], want.stored[1]) << where;
}

// The routine changes the page before it tells of the change.
void make(const operation& op, page_image& page) {
    const std::size_t a = 2 * std::size_t(op.cell);
    const std::size_t b = 2 * std::size_t(op.cell_b);
    if (op.kind == op_kind::store) page[a] = static_cast<std::uint8_t>(op.value);
    if (op.kind == op_kind::exchange || op.kind == op_kind::exchange_cells)
        std::swap(page[a], page[b]);
    if (op.kind == op_kind::exchange_cells) std::swap(page[a + 1], page[b + 1]);
}

TEST(run_log, the_hand_made_run_packs_into_its_bytes_and_back) {
    const hand_run run = read_hand_run();
    ASSERT_EQ(run.steps.size(), 13u);
    page_image live = run.start;
    log_writer writer(sort_key::character, live.data(), page_cells);
    std::string bytes;
    run_highlights marks;
    op_kind previous = op_kind::checkpoint;
    for (const hand_step& step : run.steps) {
        make(step.op, live);
        char room[op_bytes::most];
        op_bytes packed{room};
        const compare_marks compared = writer.put(step.op, packed);
        bytes.append(room, static_cast<std::size_t>(packed.size));
        note_marks(marks, previous, step.op, compared);
        previous = step.op.kind;
        expect_marks(marks, step.marks, "packing " + std::string(kind_names[int(previous)]));
    }
    EXPECT_EQ(bytes, run.bytes);

    page_image page = run.start;
    log_cursor cursor;
    marks = {};
    previous = op_kind::checkpoint;
    for (std::size_t n = 0; n < run.steps.size(); ++n) {
        const std::string where = "operation " + std::to_string(n + 1);
        const logged_operation got = take_operation(run.bytes, cursor, page, sort_key::character);
        const operation& want = run.steps[n].op;
        EXPECT_EQ(got.op.kind, want.kind) << where;
        EXPECT_EQ(got.op.cell, want.cell) << where;
        EXPECT_EQ(got.op.cell_b, want.cell_b) << where;
        EXPECT_EQ(got.op.value, want.value) << where;
        EXPECT_EQ(got.op.value_b, want.value_b) << where;
        EXPECT_EQ(got.op.line, want.line) << where;
        if (want.kind == op_kind::compare) {
            EXPECT_EQ(got.op.how, want.how) << where;
            EXPECT_EQ(got.op.result, want.result) << where;
        }
        note_marks(marks, previous, got.op, got.marks);
        previous = got.op.kind;
        expect_marks(marks, run.steps[n].marks, where);
    }
    EXPECT_EQ(cursor.at, run.bytes.size());
    EXPECT_TRUE(page == live);
}

// Heapsort on 200 cells holds a key aside while it sifts: the key is marked
// where it was read, and each checkpoint's marks go with the operation after it.
TEST(held_run, marks_follow_the_last_checkpoint) {
    page_image start;
    ASSERT_TRUE(load_page({}, start));
    const held_run run(*find_algorithm("heapsort"), start, 200);
    struct case_row {
        long long at;
        run_highlights marks;
    };
    const case_row cases[] = {
        {0,  {{-1, -1}, {-1, -1}}  },
        {4,  {{99, 199}, {-1, -1}} }, // the character held aside, read from cell 99
        {7,  {{99, 199}, {199, -1}}},
        {8,  {{99, 199}, {199, -1}}}, // checkpoint 2: the pause shows what led to it
        {9,  {{-1, -1}, {-1, -1}}  },
        {12, {{197, 198}, {-1, -1}}},
        {14, {{98, 197}, {-1, -1}} }, // held aside since operation 9
        {16, {{98, 197}, {98, -1}} },
    };
    run_state state;
    for (const case_row& c : cases) {
        const std::string where = "operation " + std::to_string(c.at);
        run.state_at(c.at, state);
        expect_marks(state.marks, c.marks, where);
        expect_marks(run.highlights(c.at), c.marks, where);
    }
    run.state_at(14, state);
    EXPECT_EQ(run.operation_words(state),
              "compare the character held aside '\u25c4' (17) with cell 197 'Y' (89): less");
}

// Snapshots keep the marks: a position just past one gives what a replay
// from the start gives.
TEST(held_run, marks_across_snapshots_are_those_of_a_replay) {
    const page_image start = first_random_page();
    const held_run run(*find_algorithm("heapsort"), start);
    const std::string log = run.log();
    EXPECT_EQ(log.size(), run.log_bytes());
    page_image page = start;
    log_cursor cursor;
    run_highlights marks;
    op_kind previous = op_kind::checkpoint;
    run_state state;
    const long long last = 3 * held_run::snapshot_interval + 2;
    for (long long n = 1; n <= last; ++n) {
        const logged_operation got = take_operation(log, cursor, page, run.row().key);
        note_marks(marks, previous, got.op, got.marks);
        previous = got.op.kind;
        if (n % held_run::snapshot_interval > 2 && n != last) continue;
        run.state_at(n, state);
        expect_marks(state.marks, marks, "operation " + std::to_string(n));
        EXPECT_TRUE(state.page == page) << n;
    }
}

// What the held run counts is what count_run counts, on part of a page too,
// and its log takes a few bytes an operation.
TEST(held_run, counts_what_count_run_counts) {
    const page_image page = first_random_page();
    for (const char* name : {"quicksort", "bubble_sort", "heap_sort", "radix_exchange"}) {
        const algorithm_row& row = *find_algorithm(name);
        const held_run held(row, page, 40);
        const run_counts counted = count_run(row, page, 40);
        expect_same(held.final_counts(), counted, name);
        EXPECT_TRUE(held.final_counts().in_order) << name;
        if (counted.stack > 0) {
            ASSERT_FALSE(held.stack_rises().empty()) << name;
            EXPECT_EQ(held.stack_rises().back().second, counted.stack) << name;
        }
        EXPECT_LE(held.log_bytes(), static_cast<std::size_t>(4 * counted.events)) << name;
    }
}

}  // namespace
}  // namespace ravelbox::lab

namespace ravelbox::lab {
namespace {

// A line is named in one byte from 16 before the kind's last to 14 after,
// in three beyond; either way it reads back as it was.
TEST(run_log, a_line_reads_back_near_or_far) {
    struct line_case {
        int line;
        int bytes;  // of the checkpoint made on it
    };
    // A checkpoint is one byte; a near line one more, a far one three.
    const line_case cases[] = {
        {0,     1},
        {14,    2},
        {29,    4},
        {13,    2},
        {12,    2},
        {28,    4},
        {12,    2},
        {11,    2},
        {11,    1},
        {1,     2},
        {0,     2},
        {65535, 4},
        {65519, 2},
        {65535, 4},
    };
    page_image page(2 * page_cells, 0);
    log_writer writer(sort_key::character, page.data(), page_cells);
    std::string bytes;
    for (const line_case& c : cases) {
        operation op = operation_of(op_kind::checkpoint);
        op.line = c.line;
        char room[op_bytes::most];
        op_bytes packed{room};
        writer.put(op, packed);
        EXPECT_EQ(packed.size, c.bytes) << "line " << c.line;
        bytes.append(room, static_cast<std::size_t>(packed.size));
    }
    log_cursor cursor;
    for (const line_case& c : cases)
        EXPECT_EQ(take_operation(bytes, cursor, page, sort_key::character).op.line, c.line);
    EXPECT_EQ(cursor.at, bytes.size());
}

}  // namespace
}  // namespace ravelbox::lab
