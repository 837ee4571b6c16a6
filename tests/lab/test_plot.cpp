// The growth plot: a line and a name per routine, each colour its own and
// readable on the white background, the axes with ticks, and a routine with
// nothing to show named instead of drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lab/command_line.h"
#include "lab/plot.h"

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

TEST(plot_styles, one_per_routine_each_reads_on_white_and_differs_from_the_others) {
    for (int i = 0; i < algorithm_count; ++i) {
        const line_style& a = line_styles[i];
        EXPECT_STREQ(a.code_name, algorithm_table[i].code_name) << "row " << i;
        const colour c = parse(a.colour);
        EXPECT_GE(1.05 / (luminance(c) + 0.05), 3.0) << algorithm_table[i].name;
        for (int j = 0; j < i; ++j) {
            const line_style& b = line_styles[j];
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

}  // namespace
}  // namespace ravelbox::lab
