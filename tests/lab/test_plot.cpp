// The growth plot: a line and a name per routine, each colour its own and
// readable on the white background, the axes with ticks, and a routine with
// nothing to show named instead of drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lab/command_line.h"
#include "lab/outputs/plot.h"

namespace ravelbox::lab {
namespace {

struct colour {
    double r, g, b;
};

colour parse(const char* hex) {
    auto channel = [&](int at) { return std::stoi(std::string(hex + at, 2), nullptr, 16) / 255.0; };
    return {channel(1), channel(3), channel(5)};
}

// Relative luminance, as the contrast rules of the web define it.
double luminance(colour c) {
    auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Found by the code name: every routine has its row, and every row is a routine's.
TEST(plot_styles, one_per_routine_each_reads_on_white_and_differs_from_the_others) {
    for (int i = 0; i < algorithm_count; ++i) {
        const algorithm_row* row = find_routine(line_styles[i].code_name);
        ASSERT_NE(row, nullptr) << line_styles[i].code_name;
        EXPECT_EQ(&line_style_of(*row), &line_styles[i]) << line_styles[i].code_name;
    }
    for (int i = 0; i < algorithm_count; ++i) {
        const line_style& a = line_style_of(algorithm_table[i]);
        EXPECT_STREQ(a.code_name, algorithm_table[i].code_name) << "row " << i;
        const colour c = parse(a.colour);
        EXPECT_GE(1.05 / (luminance(c) + 0.05), 3.0) << algorithm_table[i].name;
        for (int j = 0; j < i; ++j) {
            const line_style& b = line_style_of(algorithm_table[j]);
            const colour d = parse(b.colour);
            const double distance = std::sqrt(
                (c.r - d.r) * (c.r - d.r) + (c.g - d.g) * (c.g - d.g) + (c.b - d.b) * (c.b - d.b));
            // A hue again only with a dash pattern of its own.
            if (std::string(a.colour) == b.colour)
                EXPECT_STRNE(a.dash, b.dash)
                    << algorithm_table[i].name << " and " << algorithm_table[j].name;
            else
                EXPECT_GT(distance, 0.15)
                    << algorithm_table[i].name << " and " << algorithm_table[j].name;
        }
    }
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<routine_figures> figures_for(const std::vector<int>& counts) {
    page_image page;
    EXPECT_TRUE(load_page({}, page));
    std::vector<routine_figures> figures;
    for (const algorithm_row& row : algorithm_table)
        for (int n : counts)
            figures.push_back({
                &row, n, count_run(row, page, n), {1.0 + n, 1.0, 2.0 + n, 7}
            });
    return figures;
}

TEST(growth_plot, draws_a_named_line_per_routine_with_ticks_on_both_axes) {
    const std::vector<int> counts = default_counts();
    const std::string svg = growth_svg(figures_for(counts), {}, growth_measure::comparisons);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(occurrences(svg, "<text"), occurrences(svg, "</text>"));
    // Radix exchange tests bits and your sort does nothing: no comparisons.
    EXPECT_EQ(occurrences(svg, "<polyline class=\"routine\""), algorithm_count - 2);
    EXPECT_NE(svg.find("Not on the plot (none at all): radix exchange, your sort"),
              std::string::npos);
    for (const algorithm_row& row : algorithm_table) {
        const std::string label = std::string(">") + row.name + "</tspan>";
        const bool drawn = row.key != sort_key::bits_6_to_0 && row.key != sort_key::none;
        EXPECT_EQ(occurrences(svg, label), drawn ? 1 : 0) << row.name;
    }
    // Simple sifting and shuttle sort make the same comparisons: one label
    // names both, the others each one.
    EXPECT_NE(svg.find("<tspan fill=\"#AD7A00\">simple sifting</tspan> = <tspan "
                       "fill=\"#CC79A7\">shuttle sort</tspan>"),
              std::string::npos);
    EXPECT_EQ(occurrences(svg, " = <tspan"), 1);
    // The guides: three dashed lines, each named.
    EXPECT_EQ(occurrences(svg, "<polyline class=\"guide\""), 3);
    for (const char* guide : {">n</", ">n log₂ n</", ">n²/2</"})
        EXPECT_EQ(occurrences(svg, guide), 1) << guide;
    for (int n : counts)
        EXPECT_NE(svg.find(">" + std::to_string(n) + "</text>"), std::string::npos);
    for (const char* decade : {">100</text>", ">1k</text>", ">10k</text>", ">1M</text>"})
        EXPECT_NE(svg.find(decade), std::string::npos) << decade;
    EXPECT_NE(svg.find("Comparisons of two keys against the number of cells sorted"),
              std::string::npos);
}

TEST(growth_plot, names_the_measure_it_shows) {
    const std::string svg = growth_svg(figures_for({16, 64}), {}, growth_measure::time);
    EXPECT_NE(svg.find("time on a plain array (µs)"), std::string::npos);
    // Every routine takes some time, even one that does nothing; the guides
    // count operations, not microseconds.
    EXPECT_EQ(occurrences(svg, "<polyline class=\"routine\""), algorithm_count);
    EXPECT_EQ(occurrences(svg, "class=\"guide\""), 0);
    EXPECT_NE(growth_svg(figures_for({16, 64}), {}, growth_measure::checkpoints)
                  .find("Pauses of a slowed run (checkpoints) against"),
              std::string::npos);
    growth_measure m = growth_measure::comparisons;
    EXPECT_TRUE(find_measure("checkpoints", m));
    EXPECT_EQ(m, growth_measure::checkpoints);
    EXPECT_FALSE(find_measure("swaps", m));
}

// On a terminal: a row per routine, a column per count, within 80 columns
// however many counts, the columns that do not fit in a block of their own.
TEST(growth_table, a_row_per_routine_and_a_column_per_count_within_80_columns) {
    const std::vector<int> counts = default_counts();
    const std::vector<routine_figures> figures = figures_for(counts);
    const std::string text = growth_table(figures, {}, growth_measure::comparisons);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& line : lines) EXPECT_LE(text_columns(line), 80u) << line;
    EXPECT_EQ(lines.at(0), "ravelbox-lab growth: random page 1, filter \"no filter\"");
    EXPECT_EQ(lines.at(1), "comparisons of two keys, by the number of cells sorted");
    EXPECT_EQ(lines.at(3), "routine                16  32   64   128   256    512    1024    1920");
    // Every routine's row, in the table's order, its last column its run of
    // the whole page.
    for (int i = 0; i < algorithm_count; ++i) {
        const std::string& line = lines.at(4 + static_cast<std::size_t>(i));
        EXPECT_EQ(line.rfind(algorithm_table[i].name, 0), 0u) << line;
        const std::string last =
            " " + std::to_string(figures[i * counts.size() + counts.size() - 1].counts.comparisons);
        EXPECT_EQ(line.substr(line.size() - last.size()), last) << line;
    }
    EXPECT_NE(text.find("bubble sort           135 868 3402 15113 58395 237104 1025046 3569340\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(lines.size(), 4u + algorithm_count + 2);

    // Many counts: blocks, each with the names again.
    const std::vector<int> many = {2,  3,  4,  5,  6,   7,   8,   9,   10,  20,
                                   30, 40, 50, 60, 100, 200, 400, 800, 1600};
    const std::string blocks = growth_table(figures_for(many), {}, growth_measure::time);
    std::size_t widest = 0;
    for (std::size_t at = 0; at < blocks.size();) {
        const std::size_t end = blocks.find('\n', at);
        widest = std::max(widest, end - at);
        at = end + 1;
    }
    EXPECT_LE(widest, 80u);
    EXPECT_GT(widest, 60u) << "a block takes as many columns as fit";
    EXPECT_EQ(occurrences(blocks, "\nroutine "), 2) << blocks;
    EXPECT_EQ(occurrences(blocks, "\nbubble sort "), 2);
    EXPECT_NE(blocks.find("time on a plain array (µs)"), std::string::npos);

    // A long file name: on a line of its own.
    page_choice file;
    file.file = std::string(70, 'n');
    const std::string named = growth_table(figures_for({16}), file, growth_measure::stores);
    EXPECT_EQ(named.rfind("ravelbox-lab growth: the file below, filter \"no filter\"\n" +
                              file.file + "\ncells stored, by",
                          0),
              0u)
        << named.substr(0, 200);
}

}  // namespace
}  // namespace ravelbox::lab
