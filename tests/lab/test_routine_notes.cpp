// The routines' notes: one for each of the fourteen, whole and true to what
// the lab counts; where they are shown (the watch's keys, the lesson page's
// data); and the words the views say an operation in, a whole cell as its
// character and colours.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lab/outputs/compare.h"
#include "lab/outputs/lesson_page.h"
#include "lab/outputs/notes_text.h"
#include "lab/run/counting.h"
#include "lab/run/routine_notes.h"
#include "lab/view/watch_model.h"

namespace ravelbox::lab {
namespace {

bool whole(const cost_row& c) {
    return *c.best != '\0' && *c.average != '\0' && *c.worst != '\0';
}

TEST(routine_notes, every_routine_has_one_whole_note_and_no_note_names_another) {
    std::set<std::string> named;
    for (const routine_note& note : routine_notes) {
        EXPECT_NE(find_algorithm(note.code_name), nullptr) << note.code_name;
        EXPECT_TRUE(named.insert(note.code_name).second) << note.code_name;
    }
    for (const algorithm_row& row : algorithm_table) {
        const routine_note* note = note_of(row.code_name);
        ASSERT_NE(note, nullptr) << row.code_name;
        EXPECT_GT(std::string(note->seen).size(), 40u) << row.code_name;
        EXPECT_GT(std::string(note->why).size(), 30u) << row.code_name;
        EXPECT_NE(*note->moved, '\0') << row.code_name;
        EXPECT_TRUE(whole(note->comparisons) && whole(note->moves)) << row.code_name;
    }
    // A routine of the user's own has no row: nothing is said of it.
    EXPECT_EQ(note_of("my_own_sort"), nullptr);
    EXPECT_EQ(note_of(""), nullptr);
}

// A few notes, what they say, and that the figures they give exactly are
// what the lab counts on a page of that kind.
TEST(routine_notes, a_few_notes_say_what_the_routine_does) {
    struct case_row {
        const char* code_name;
        const char* seen_says;
        const char* comparisons;
        const char* moved;
    };
    const case_row cases[] = {
        {"radix_exchange",     "Bit 7 is never looked at", "0 / 0 / 0",                        "exchanges"},
        {"quicksort",          "partitioning key",         "n log2 n / 1.39 n log2 n / n^2/2", "exchanges"},
        {"simple_sifting",     "held aside",               "n-1 / n^2/4 / n^2/2",              "stores"   },
        {"straight_insertion", "a selection",              "n^2/2 / n^2/2 / n^2/2",            "exchanges"},
        {"your_sort",          "I know your sort.",        "0 / 0 / 0",                        "moves"    },
    };
    for (const case_row& c : cases) {
        const routine_note& note = *note_of(c.code_name);
        EXPECT_NE(std::string(note.seen).find(c.seen_says), std::string::npos) << c.code_name;
        EXPECT_EQ(cost_text(note.comparisons), c.comparisons) << c.code_name;
        EXPECT_EQ(std::string(note.moved), c.moved) << c.code_name;
    }
}

TEST(routine_notes, the_exact_figures_are_what_the_lab_counts) {
    constexpr int n = 300;
    page_choice ascending;
    ascending.shape = find_shape("ascending");
    page_image in_order;
    ASSERT_TRUE(load_page(ascending, n, in_order));
    page_image random_page;
    ASSERT_TRUE(load_page({}, n, random_page));
    struct case_row {
        const char* code_name;
        const page_image* page;
        long long comparisons;
        long long exchanges;
    };
    // At best, n-1 comparisons and no exchange; the selection n(n+1)/2 - 1
    // comparisons and n-1 exchanges on any page.
    const case_row cases[] = {
        {"shuttle_sort",       &in_order,    n - 1,               0    },
        {"bubble_sort",        &in_order,    n - 1,               0    },
        {"straight_insertion", &in_order,    n * (n + 1) / 2 - 1, n - 1},
        {"straight_insertion", &random_page, n * (n + 1) / 2 - 1, n - 1},
    };
    for (const case_row& c : cases) {
        const run_counts counts = count_run(*find_algorithm(c.code_name), *c.page, n);
        EXPECT_EQ(counts.comparisons, c.comparisons) << c.code_name;
        EXPECT_EQ(counts.exchanges, c.exchanges) << c.code_name;
    }
    EXPECT_EQ(count_run(*find_algorithm("simple_sifting"), in_order, n).stores, n - 1);
    EXPECT_EQ(count_run(*find_algorithm("radix_exchange"), random_page, n).comparisons, 0);
}

// The figures beside a note are named as compare's legend names them, and
// they are the counts the views label.
TEST(routine_notes, the_measured_counts_are_named_as_compare_names_them) {
    const std::string legend =
        compare_text({measure_routine(*find_algorithm("quicksort"), page_image(2 * page_cells), 4)},
                     {}, figures_format::table);
    for (const count_label_row& c : count_labels) {
        // One row a count: its name in the data and its word in the legend.
        for (const count_label_row& o : count_labels)
            if (&o != &c) {
                EXPECT_STRNE(o.legend, c.legend);
            }
        const std::string word = c.legend;
        const bool named = legend.find("\n" + word + ": ") != std::string::npos ||
                           legend.find(", " + word + ": ") != std::string::npos ||
                           legend.find("; " + word + ": ") != std::string::npos ||
                           legend.find(word + ", ") != std::string::npos;
        EXPECT_TRUE(named) << word;
    }
}

TEST(routine_notes, text_wraps_within_its_width_and_keeps_every_word) {
    struct case_row {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const case_row cases[] = {
        {"",                     10, {}                            },
        {"one two three",        7,  {"one two", "three"}          },
        {"one  two",             80, {"one two"}                   },
        {"a longwordindeed b",   5,  {"a", "longwordindeed", "b"}  },
        {"exactly ten and more", 10, {"exactly", "ten and", "more"}},
    };
    for (const case_row& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text;
}

std::string row_text(const cell_grid& grid, int row) {
    std::string text;
    for (int c = 0; c < grid.columns; ++c)
        text += static_cast<char>(grid.cells[row * grid.columns + c].character);
    return text;
}

// '?' shows the focused routine's note under the keys, within 80 columns
// however wide the terminal, and cut where it has no rows left.
TEST(routine_notes, the_watch_keys_show_the_focused_routines_note) {
    page_image page;
    ASSERT_TRUE(load_page({}, page));
    watch_request r;
    r.routines = {find_algorithm("quicksort"), find_algorithm("heapsort")};
    watch_model model(r, page);
    model.act(watch_action::keys);
    model.act(watch_action::focus);
    cell_grid grid;
    grid.resize(200, 60);
    model.draw(grid);
    std::string all;
    int first = -1;
    int last = -1;
    for (int row = 0; row < grid.rows; ++row) {
        const std::string text = row_text(grid, row);
        if (text.find("heapsort. J. W. J. Williams, 1964.") != std::string::npos) first = row;
        if (text.find("Why: ") != std::string::npos) last = row;
        all += text;
    }
    ASSERT_GT(first, 0);
    EXPECT_GT(last, first);
    EXPECT_NE(all.find("What you see: First the page is built into a heap"), std::string::npos);
    EXPECT_NE(all.find("~2n log2 n"), std::string::npos);
    EXPECT_EQ(all.find("partitioning key"), std::string::npos);  // quicksort's is not in focus
    // The box is 80 columns at the middle of the terminal, the text within it.
    const auto attribute = [&grid](int row, int column) {
        return grid.cells[row * grid.columns + column].attribute;
    };
    for (int row = first; row <= last; ++row) {
        EXPECT_EQ(attribute(row, 60), attribute(row, 139)) << row;
        EXPECT_NE(attribute(row, 59), attribute(row, 60)) << row;
        EXPECT_NE(attribute(row, 140), attribute(row, 139)) << row;
        EXPECT_EQ(row_text(grid, row).substr(138, 2), "  ") << row;
    }
    // Heapsort's note fits whole under the keys in 80x40; in 80x28 the keys
    // leave it a few rows, and its last line shown says it is cut.
    const auto shown = [&grid](const std::string& text) {
        for (int row = 0; row < grid.rows; ++row)
            if (row_text(grid, row).find(text) != std::string::npos) return row;
        return -1;
    };
    grid.resize(80, 40);
    model.draw(grid);
    EXPECT_GT(shown("heapsort. J. W. J. Williams"), 0);
    EXPECT_GT(shown("  n levels, two comparisons a level, whatever the order"), 0);
    EXPECT_EQ(shown("... (a taller terminal shows the rest)"), -1);
    grid.resize(80, 28);
    model.draw(grid);
    EXPECT_GT(shown("heapsort. J. W. J. Williams"), 0);
    EXPECT_EQ(row_text(grid, 26).find("  ... (a taller terminal shows the rest)"), 0u);
}

page_image coloured_page(std::uint8_t attribute) {
    page_image page(2 * page_cells);
    for (int cell = 0; cell < page_cells; ++cell) {
        page[2 * cell] = static_cast<std::uint8_t>('A' + (cell * 7) % 26);
        page[2 * cell + 1] = attribute;
    }
    return page;
}

// Where the routine orders by the whole cell, the views say each cell read,
// compared or exchanged as its character and colours; the trace keeps its
// numbers.
TEST(routine_notes, the_views_say_a_whole_cell_as_its_character_and_colours) {
    const page_image page = coloured_page(0x1E);
    const held_run run(*find_algorithm("quicksort"), page, 20);
    run_state state;
    const auto words_at = [&](long long at) {
        run.state_at(at, state);
        return run.operation_words(state);
    };
    EXPECT_EQ(words_at(1), "read whole cell 0: 'A' yellow on blue");
    EXPECT_EQ(words_at(2), "read whole cell 1: 'H' yellow on blue");
    EXPECT_EQ(words_at(3),
              "compare cell 1 'H' yellow on blue with cell 0 'A' yellow on blue: not less");
    long long exchange = 1;
    for (run.state_at(exchange, state); state.last.kind != op_kind::exchange_cells;)
        run.state_at(++exchange, state);
    const std::string said = run.operation_words(state);
    EXPECT_EQ(said.find("exchange whole cells "), 0u) << said;
    EXPECT_NE(said.find(", now '"), std::string::npos) << said;
    EXPECT_NE(said.find(" yellow on blue and '"), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.size() - 15), " yellow on blue") << said;
    // The trace says the same operations as numbers, as it always has.
    run.state_at(3, state);
    EXPECT_EQ(text_line(3, event_of(state.last, state.page.data(), 0)),
              "3 compare cell 1 'H' (72, key 7752) with cell 0 'A' (65, key 7745): not less\n");
    run.state_at(1, state);
    EXPECT_EQ(text_line(1, event_of(state.last, state.page.data(), 0)),
              "1 read whole cell 0 'A' (65), attribute 30\n");
    // A routine that orders by the character says its keys as before.
    const held_run heap(*find_algorithm("heapsort"), page, 20);
    heap.state_at(4, state);
    EXPECT_EQ(heap.operation_words(state),
              "compare the character held aside 'L' (76) with cell 19 'D' (68): not less");
}

// The lesson page carries each run's note and the names the player says
// colours and counts by.
TEST(routine_notes, the_lesson_page_carries_each_runs_note) {
    const page_image page = coloured_page(0x70);
    lesson_request r;
    r.runs.emplace_back(*find_algorithm("treesort-3"), page, 30);
    r.runs.emplace_back(*find_algorithm("your sort"), page, 30);
    r.count = 30;
    r.start = &page;
    r.slow = find_slow_motion("2");
    const std::string html = lesson_html(r);
    EXPECT_NE(html.find("\"notes\":{\"source\":\"R. W. Floyd, 1964."), std::string::npos);
    EXPECT_NE(html.find("\"seen\":\"A heap with an extra top"), std::string::npos);
    EXPECT_NE(html.find("\"comparisons\":[\"~n log2 n\",\"~2n log2 n\",\"~2n log2 n\"]"),
              std::string::npos);
    EXPECT_NE(html.find("\"why\":\"It is the empty routine"), std::string::npos);
    EXPECT_NE(html.find("\"colours\":[\"black\",\"blue\","), std::string::npos);
    EXPECT_NE(html.find("[\"comparisons\",\"compared\"]"), std::string::npos);
}

// The documents' forms: a row per routine, their words escaped.
TEST(routine_notes, the_documents_have_a_row_for_each_routine) {
    const std::string markdown = notes_markdown();
    const std::string man = notes_man();
    for (const algorithm_row& row : algorithm_table) {
        EXPECT_NE(markdown.find("\n| " + std::string(row.name) + " | "), std::string::npos);
        EXPECT_NE(man.find("\n.B " + std::string(row.name) + "\n"), std::string::npos);
    }
    EXPECT_EQ(std::count(markdown.begin(), markdown.end(), '\n'), algorithm_count + 2);
    EXPECT_NE(markdown.find("\\~0.3 n log2 n"), std::string::npos);
    EXPECT_EQ(markdown.find(" ~"), std::string::npos);
    EXPECT_EQ(man.find("  "), std::string::npos);
}

}  // namespace
}  // namespace ravelbox::lab
