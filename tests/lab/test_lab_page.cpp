// The shapes of page the lab offers: printable characters only, each in its
// shape's order, seeds that reproduce, and every output naming the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "lab/formats/output_file.h"
#include "lab/outputs/compare.h"
#include "lab/outputs/plot.h"
#include "lab/outputs/trace.h"
#include "lab/run/counting.h"
#include "lab/run/lab_page.h"
#include "support/temp_folder.h"

namespace ravelbox::lab {
namespace {

// Builds pages of each shape through load_page, checks their characters, then sorts them and
// writes them out to see that shape and seed come through. A shape's name and seed become a page
// choice, the choice becomes a loaded page, and the checks look at the characters taken from it.
// The table of checks is tied to shape_table by the first test, so a shape with a maker but no
// check fails there. The later tests cover seeds, the sort keys, the default shape and the text of
// each output.
page_choice shape_choice(const char* name, std::uint32_t seed = default_seed) {
    page_choice choice;
    choice.shape = find_shape(name);
    // EXPECT_NE does not leave the function, so an unknown name fails the test but still returns a
    // choice whose shape is null.
    EXPECT_NE(choice.shape, nullptr) << name;
    choice.seed = seed;
    return choice;
}

// The characters of the first `count` cells of a shape.
std::vector<std::uint8_t> shape_chars(const page_choice& choice, int count) {
    page_image page;
    EXPECT_TRUE(load_page(choice, count, page));
    std::vector<std::uint8_t> chars;
    // A cell is two bytes, the character first and its attribute second, so cell i has its
    // character at 2 * i.
    for (int i = 0; i < count; ++i) chars.push_back(page[2 * static_cast<std::size_t>(i)]);
    return chars;
}

// The range is half-open, and equal neighbours count as rising; a range of one cell passes.
bool rises(const std::vector<std::uint8_t>& c, std::size_t from, std::size_t to) {
    return std::is_sorted(c.begin() + static_cast<long>(from), c.begin() + static_cast<long>(to));
}
bool falls(const std::vector<std::uint8_t>& c, std::size_t from, std::size_t to) {
    // With greater in place of less, equal neighbours still pass, so a run of one character both
    // rises and falls.
    return std::is_sorted(c.begin() + static_cast<long>(from), c.begin() + static_cast<long>(to),
                          std::greater<>());
}

std::string trace_text(const trace_request& request, const page_image& page) {
    temp_folder folder;
    output_file out;
    const std::string path = folder.path("trace");
    EXPECT_TRUE(out.open(path));
    // The file has its final name only after commit, so the text can be read back only once that
    // has succeeded.
    write_trace(request, page, out);
    EXPECT_TRUE(out.commit());
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The property each shape keeps, whatever its length; empty when it holds.
using shape_check = std::string (*)(const std::vector<std::uint8_t>& chars);

struct shape_case {
    const char* name;
    shape_check check;
};

// Each check returns the reason for a failure, which the test prints by comparing it with an empty
// string. The checks call front() and back(), so they need at least one cell; the test starts at
// two.
const shape_case shape_cases[] = {
    {"ascending",
     [](const std::vector<std::uint8_t>& c) {
         if (!rises(c, 0, c.size())) return std::string("not ascending");
         // Codes 32 to 126 are 95 characters. A shorter page can't hold them all, so only its
         // first character is fixed; from 95 cells on, the last must be '~'.
         if (c.front() != ' ' || (c.size() >= 95 && c.back() != '~'))
             return std::string("does not span the printable characters");
         return std::string();
     }},
    {"descending",
     [](const std::vector<std::uint8_t>& c) {
         if (!falls(c, 0, c.size())) return std::string("not descending");
         return c.back() == ' ' ? std::string() : std::string("does not end at ' '");
     }},
    {"organ-pipe",
     [](const std::vector<std::uint8_t>& c) {
         // max_element gives the first of equal maxima, so a flat top starts at the peak and the
         // rest of it passes as falling.
         const auto peak =
             static_cast<std::size_t>(std::max_element(c.begin(), c.end()) - c.begin());
         // The peak belongs to both halves, hence peak + 1 as the end of the rising one.
         if (!rises(c, 0, peak + 1) || !falls(c, peak, c.size()))
             return std::string("not up, then down");
         // The peak near the middle, both sides alike.
         if (!std::equal(c.begin(), c.end(), c.rbegin())) return std::string("not its own mirror");
         // Two mirrored cells are equal by necessity, so flatness is tested only from three cells
         // on, the first against the middle.
         return c.size() > 2 && c.front() == c[c.size() / 2] ? std::string("flat") : std::string();
     }},
    {"few-distinct",
     [](const std::vector<std::uint8_t>& c) {
         const std::size_t distinct = std::set<std::uint8_t>(c.begin(), c.end()).size();
         // Pages of two or three cells can't show four characters, so there each cell must differ.
         if (distinct != std::min<std::size_t>(4, c.size()))
             return "distinct characters: " + std::to_string(distinct);
         // A short draw may fall in order by chance, and two cells are in order one way or the
         // other, so this waits for 100 cells.
         if (c.size() >= 100 && (rises(c, 0, c.size()) || falls(c, 0, c.size())))
             return std::string("in order, not drawn");
         return std::string();
     }},
    {"nearly-sorted",
     [](const std::vector<std::uint8_t>& c) {
         page_choice up;
         up.shape = find_shape("ascending");
         const std::vector<std::uint8_t> a = shape_chars(up, static_cast<int>(c.size()));
         std::vector<std::uint8_t> sorted = c;
         std::sort(sorted.begin(), sorted.end());
         // Exchanges move characters but neither add nor drop any, so sorting must give back the
         // ascending page exactly.
         if (sorted != a) return std::string("not the ascending page's characters");
         std::size_t moved = 0;
         for (std::size_t i = 0; i < c.size(); ++i) moved += c[i] != a[i];
         // One exchange per 100 cells (one at least) moves two cells each.
         const std::size_t most = 2 * std::max<std::size_t>(1, c.size() / 100);
         // For 199 cells the limit is 2 * 1 = 2, for 1920 it is 2 * 19 = 38. Fewer is allowed, as
         // exchanges may overlap or swap equal characters, but none at all would leave the page
         // sorted.
         if (moved == 0 || moved > most) return "cells moved: " + std::to_string(moved);
         return std::string();
     }},
};

TEST(lab_shapes, each_keeps_its_order_in_printable_characters_at_every_length) {
    for (const shape_case& s : shape_cases) {
        // The lengths fall on both sides of the checks' limits: 17 and 100 around the 95
        // characters, 100 and 199 with one exchange allowed, 960 with nine.
        for (const int count : {2, 3, 4, 5, 17, 100, 199, 960, 1920}) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(count) + " cells");
            page_image page;
            ASSERT_TRUE(load_page(shape_choice(s.name, 12345), count, page));
            // The loop below indexes the whole page whatever the count, so a wrong size has to
            // stop the test here.
            ASSERT_EQ(page.size(), 2u * page_cells);
            std::vector<std::uint8_t> chars;
            for (int i = 0; i < page_cells; ++i) {
                const std::uint8_t c = page[2 * static_cast<std::size_t>(i)];
                EXPECT_EQ(page[2 * static_cast<std::size_t>(i) + 1], page_attribute) << i;
                if (i >= count) {
                    EXPECT_EQ(c, ' ') << "past the cells sorted, cell " << i;
                    continue;
                }
                ASSERT_GE(c, 32) << i;
                ASSERT_LE(c, 126) << i;
                chars.push_back(c);
            }
            EXPECT_EQ(s.check(chars), "");
        }
    }
    // The table is whole: every shape but the program's own is checked above.
    for (const shape_row& row : shape_table) {
        // Making one name a std::string compares the text; two plain pointers would compare
        // addresses.
        const bool checked =
            std::any_of(std::begin(shape_cases), std::end(shape_cases),
                        [&](const shape_case& s) { return s.name == std::string(row.name); });
        // This works both ways: a row with a maker needs a check, and a row without one must have
        // none.
        EXPECT_EQ(checked, row.make != nullptr) << row.name;
    }
}

TEST(lab_shapes, seeds_reproduce_and_differ_only_where_the_shape_draws) {
    for (const shape_row& row : shape_table) {
        if (row.make == nullptr) continue;
        SCOPED_TRACE(row.name);
        const auto one = shape_chars(shape_choice(row.name, 1), page_cells);
        EXPECT_EQ(one, shape_chars(shape_choice(row.name, 1), page_cells));
        // The comparison is itself compared with row.seeded: a drawing shape must change with each
        // of these seeds, the others must not. The seeds include both ends of the 32-bit range.
        for (const std::uint32_t other : {0u, 2u, 4294967295u})
            EXPECT_EQ(one != shape_chars(shape_choice(row.name, other), page_cells), row.seeded)
                << "seed " << other;
    }
}

// Signed or unsigned character, whole cell, bits 6 to 0: on a shape every
// routine's key gives the same order, so all fourteen end on one page.
TEST(lab_shapes, every_routine_sorts_a_shape_in_order_by_its_own_key) {
    for (const shape_row& shape : shape_table) {
        if (shape.make == nullptr) continue;
        page_image page;
        ASSERT_TRUE(load_page(shape_choice(shape.name, 9), 300, page));
        for (const algorithm_row& row : algorithm_table) {
            // A row without a key promises no order to check.
            if (row.key == sort_key::none) continue;
            EXPECT_TRUE(count_run(row, page, 300).in_order) << row.name << " on " << shape.name;
        }
        // In character order, the page is in order by every key.
        std::vector<std::uint8_t> sorted = shape_chars(shape_choice(shape.name, 9), 300);
        std::sort(sorted.begin(), sorted.end());
        // Every byte starts as the attribute, then the loop overwrites the even ones with
        // characters.
        page_image in_chars(2 * sorted.size(), page_attribute);
        for (std::size_t i = 0; i < sorted.size(); ++i) in_chars[2 * i] = sorted[i];
        // Characters up to 126 have bit 7 clear, so their low seven bits are the whole character,
        // and with one attribute throughout, whole cells compare as their characters do.
        for (const sort_key key : {sort_key::bits_6_to_0, sort_key::cell, sort_key::character})
            EXPECT_TRUE(in_order(key, in_chars.data(), 300)) << shape.name;
    }
}

TEST(lab_shapes, the_program_page_is_unchanged_by_the_default_shape) {
    page_image random, plain;
    ASSERT_TRUE(load_page(page_choice{3, "", text_filter::none}, plain));
    // For a made shape a count of 100 blanks the cells after it; here the page must match the one
    // loaded without a count.
    ASSERT_TRUE(load_page(page_choice{3, "", text_filter::none}, 100, random));
    EXPECT_EQ(random, plain);
}

// Every output names the shape, and the seed of a shape that draws.
TEST(lab_shapes, every_output_names_the_shape_and_its_seed) {
    const page_choice drawn = shape_choice("nearly-sorted", 42);
    // This choice carries the default seed too, but the shape doesn't draw, so the outputs below
    // must leave its seed empty or null.
    const page_choice pipe = shape_choice("organ-pipe");
    page_image page;
    ASSERT_TRUE(load_page(drawn, 64, page));
    const std::vector<routine_figures> figures = {
        {find_algorithm("heapsort"), 64, count_run(*find_algorithm("heapsort"), page, 64), {}}
    };

    // rfind from position 0 can match only at the very start, so this tests the first line's
    // prefix.
    EXPECT_EQ(compare_text(figures, drawn, figures_format::table)
                  .rfind("ravelbox-lab compare: shape nearly-sorted, seed 42, filter", 0),
              0u);
    const std::string csv = compare_text(figures, drawn, figures_format::csv);
    EXPECT_NE(csv.find(",shape,seed\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",nearly-sorted,42\n"), std::string::npos) << csv;
    // The comma straight before the line end is the empty seed field.
    EXPECT_NE(growth_text(figures, pipe, figures_format::csv).find(",organ-pipe,\n"),
              std::string::npos);
    EXPECT_NE(compare_text(figures, drawn, figures_format::json)
                  .find("\"page\":{\"source\":\"shape nearly-sorted, seed 42\",\"filter\":"
                        "\"no filter\",\"shape\":\"nearly-sorted\",\"seed\":42}"),
              std::string::npos);
    EXPECT_NE(growth_text(figures, pipe, figures_format::json)
                  .find("\"shape\":\"organ-pipe\",\"seed\":null}"),
              std::string::npos);
    // The default choice has a number in its source, yet its seed is null: that field is for
    // shapes that draw.
    EXPECT_NE(growth_text(figures, {}, figures_format::json)
                  .find("\"source\":\"random page 1\",\"filter\":\"no filter\",\"shape\":"
                        "\"random\",\"seed\":null}"),
              std::string::npos);
    EXPECT_NE(growth_svg(figures, drawn, growth_measure::comparisons)
                  .find("shape nearly-sorted, seed 42"),
              std::string::npos);

    trace_request request{find_algorithm("heapsort"), drawn, 64, trace_format::json_lines, 1};
    const std::string jsonl = trace_text(request, page);
    EXPECT_NE(jsonl.find("\"source\":\"shape nearly-sorted, seed 42\",\"filter\":\"no filter\","
                         "\"shape\":\"nearly-sorted\",\"seed\":42,\"count\":64"),
              std::string::npos)
        << jsonl.substr(0, 300);
    // The same request is reused with only the format changed; the leading newline in the text
    // sought ties it to the start of a line.
    request.format = trace_format::text;
    EXPECT_NE(trace_text(request, page).find("\npage: shape nearly-sorted, seed 42, filter"),
              std::string::npos);
    request.format = trace_format::csv;
    EXPECT_NE(trace_text(request, page).find("source \"shape nearly-sorted, seed 42\""),
              std::string::npos);
}

}  // namespace
}  // namespace ravelbox::lab
