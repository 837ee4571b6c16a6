#include "lab/outputs/plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

#include "lab/formats/json_text.h"
#include "pc/cp437.h"

namespace ravelbox::lab {

// Six hues that stay apart for colour-blind eyes too (after Okabe and Ito;
// their orange darkened to read on white, their yellow and sky blue left
// out), each again dashed or dotted where it repeats. Neighbours on the plots
// (quicksort's family, the heap and tree sorts) differ in hue, and routines
// whose lines lie on one another differ in dash, so the lower shows through.
namespace {
constexpr const char* black = "#000000";
constexpr const char* blue = "#0072B2";
constexpr const char* vermillion = "#D55E00";
constexpr const char* green = "#009E73";
constexpr const char* purple = "#CC79A7";
constexpr const char* ochre = "#AD7A00";
constexpr const char* solid = "";
constexpr const char* dashed = "7 4";
constexpr const char* dotted = "2 3";
constexpr const char* dash_dot = "9 3 2 3";
}  // namespace

// clang-format off
const line_style line_styles[] = {
    {"radix_exchange",        ochre,      solid },
    {"quicksort",             blue,       solid },
    {"quicker_quicksort",     vermillion, solid },
    {"median_of_3_quicksort", green,      solid },
    {"singleton_sort",        black,      solid },
    {"heap_sort",             purple,     solid },
    {"treesort_3",            blue,       dashed},
    {"shell_sort_1",          vermillion, dashed},
    {"shell_sort_2",          green,      dashed},
    {"simple_sifting",        ochre,      dashed},
    {"straight_insertion",    black,      dotted},
    {"shuttle_sort",          purple,     dash_dot},
    {"bubble_sort",           blue,       dotted},
    {"your_sort",             vermillion, dotted},
};
// clang-format on
static_assert(std::size(line_styles) == algorithm_count,
              "every routine of the algorithm table needs its row here");

namespace {

struct measure_row {
    growth_measure measure;
    const char* name;
    const char* axis;  // the y axis's title
};

const measure_row measures[] = {
    {growth_measure::comparisons, "comparisons", "comparisons of two keys"             },
    {growth_measure::stores,      "stores",      "cells stored"                        },
    {growth_measure::checkpoints, "checkpoints", "pauses of a slowed run (checkpoints)"},
    {growth_measure::time,        "time",        "time on a plain array (µs)"         },
};

// The picture's frame: the plot area, with room for the title on top, the
// axes' labels at the left and bottom, and the routines' names at the right.
constexpr double width = 980;
constexpr double height = 580;
constexpr double left = 86;
constexpr double top = 64;
constexpr double right = 720;
constexpr double bottom = 500;
constexpr double label_spacing = 14;

struct scale {
    double low;  // log10 at the first pixel
    double high;
    double from;
    double to;
    double at(double value) const {
        return from + (std::log10(value) - low) / (high - low) * (to - from);
    }
};

std::string number(double v) {
    return fixed(v, 1);
}

// 1, 10, 100, 1k ... 100M; below 1 as decimals.
std::string decade_label(int exponent) {
    static const char* const big[] = {"1",  "10",  "100",  "1k", "10k", "100k",
                                      "1M", "10M", "100M", "1G", "10G", "100G"};
    if (exponent >= 0 && exponent < 12) return big[exponent];
    std::string text = "0.";
    for (int k = exponent; k < -1; ++k) text += '0';
    return text + "1";
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string text_element(double x, double y, const std::string& text, const char* anchor,
                         const char* colour, int size, const std::string& extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
           "\" fill=\"" + colour + "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" +
           escaped(text) + "</text>\n";
}

std::string line_element(double x1, double y1, double x2, double y2, const char* colour,
                         double stroke) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
           "\" y2=\"" + number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
           fixed(stroke, 1) + "\"/>\n";
}

// Label heights at the right end of the lines, moved apart where they would
// overlap and kept inside the picture.
std::vector<double> spread(std::vector<double> ys) {
    std::vector<std::size_t> order(ys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return ys[a] < ys[b]; });
    for (std::size_t k = 1; k < order.size(); ++k)
        ys[order[k]] = std::max(ys[order[k]], ys[order[k - 1]] + label_spacing);
    if (!order.empty()) ys[order.back()] = std::min(ys[order.back()], height - 8);
    for (std::size_t k = order.size(); k-- > 1;)
        ys[order[k - 1]] = std::min(ys[order[k - 1]], ys[order[k]] - label_spacing);
    return ys;
}

// What the picture is drawn against: the measure and both scales.
struct plot_frame {
    const measure_row* measure;
    scale x;
    scale y;
    int low_decade;
    int high_decade;
};

// A routine's line: its points, count and measure, without the zeros.
struct routine_line {
    const algorithm_row* row;
    std::vector<std::pair<int, double>> points;
};

const line_style& style_of(const algorithm_row* row) {
    return line_style_of(*row);
}

plot_frame frame_for(const std::vector<routine_figures>& figures, growth_measure measure) {
    const measure_row* m = &measures[0];
    for (const measure_row& r : measures)
        if (r.measure == measure) m = &r;
    double min_count = 1e9, max_count = 0, min_value = 1e300, max_value = 0;
    for (const routine_figures& f : figures) {
        min_count = std::min(min_count, double(f.count));
        max_count = std::max(max_count, double(f.count));
        const double v = measured(f, measure);
        if (v > 0) {
            min_value = std::min(min_value, v);
            max_value = std::max(max_value, v);
        }
    }
    if (max_value == 0) min_value = 1, max_value = 10;
    const int low = static_cast<int>(std::floor(std::log10(min_value)));
    const int high = std::max(low + 1, static_cast<int>(std::ceil(std::log10(max_value))));
    return {
        m,
        {std::log10(min_count) - 0.06, std::log10(max_count) + 0.06, left,   right},
        {double(low),                  double(high),                 bottom, top  },
        low,
        high
    };
}

// The titles, the grid, both axes with their ticks and labels.
std::string axes_svg(const plot_frame& f, const std::vector<routine_figures>& figures,
                     const page_choice& choice) {
    std::string title = f.measure->axis;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    std::string svg = text_element(left, 28, title + " against the number of cells sorted", "start",
                                   "#000000", 17, " font-weight=\"bold\"");
    svg += text_element(left, 48,
                        source_text(choice) + ", filter \"" + filter_name(choice.filter) +
                            "\"; the first cells of the page; both scales logarithmic",
                        "start", "#333333", 12);
    // A line and a label per decade, short ticks between them.
    for (int e = f.low_decade; e <= f.high_decade; ++e) {
        const double py = f.y.at(std::pow(10.0, e));
        svg += line_element(left, py, right, py, "#e0e0e0", 1);
        svg += line_element(left - 6, py, left, py, "#000000", 1);
        svg += text_element(left - 10, py + 4, decade_label(e), "end", "#000000", 12);
        for (int k = 2; k < 10 && e < f.high_decade; ++k) {
            const double minor = f.y.at(k * std::pow(10.0, e));
            svg += line_element(left - 3, minor, left, minor, "#000000", 1);
        }
    }
    // A tick and a label at every count measured.
    std::vector<int> counts;
    for (const routine_figures& r : figures)
        if (std::find(counts.begin(), counts.end(), r.count) == counts.end())
            counts.push_back(r.count);
    for (int c : counts) {
        const double px = f.x.at(c);
        svg += line_element(px, top, px, bottom, "#f0f0f0", 1);
        svg += line_element(px, bottom, px, bottom + 6, "#000000", 1);
        svg += text_element(px, bottom + 20, std::to_string(c), "middle", "#000000", 12);
    }
    svg += line_element(left, top, left, bottom, "#000000", 1.5);
    svg += line_element(left, bottom, right, bottom, "#000000", 1.5);
    svg += text_element((left + right) / 2, bottom + 44, "cells sorted (count)", "middle",
                        "#000000", 13);
    svg += text_element(22, (top + bottom) / 2, f.measure->axis, "middle", "#000000", 13,
                        " transform=\"rotate(-90 22 " + number((top + bottom) / 2) + ")\"");
    return svg;
}

struct guide_row {
    const char* label;
    double (*of)(double n);
};

// n, n log2 n and n^2/2: a pass over the page, sorting by halving, every pair.
const guide_row guides[] = {
    {"n",          [](double n) { return n; }               },
    {"n log₂ n", [](double n) { return n * std::log2(n); }},
    {"n²/2",      [](double n) { return n * n / 2; }       },
};

// A name at the right of the plot, beside the end of its line.
struct label {
    std::string text;  // SVG: the name, or names in their own colours
    const char* colour;
    double y;
};

constexpr const char* guide_colour = "#808080";

// The guides as dashed grey lines, each where it lies inside the plot; their
// names join the routines' at the right.
std::string guides_svg(const plot_frame& f, std::vector<label>& labels) {
    constexpr int steps = 48;
    const double lowest = std::pow(10.0, f.low_decade), highest = std::pow(10.0, f.high_decade);
    std::string svg;
    for (const guide_row& g : guides) {
        std::string points;
        double last_x = 0, last_y = 0, before_x = 0, before_y = 0;
        bool at_right = false;
        for (int k = 0; k <= steps; ++k) {
            const double n = std::pow(10.0, f.x.low + (f.x.high - f.x.low) * k / steps);
            const double v = g.of(n);
            if (v < lowest || v > highest) continue;
            before_x = last_x, before_y = last_y;
            last_x = f.x.at(n), last_y = f.y.at(v);
            at_right = k == steps;
            points += number(last_x) + "," + number(last_y) + " ";
        }
        if (points.empty()) continue;
        svg += "<polyline class=\"guide\" fill=\"none\" stroke=\"" + std::string(guide_colour) +
               "\" stroke-width=\"1\" stroke-dasharray=\"3 4\" points=\"" + points + "\"/>\n";
        // A guide that leaves through the top is named where it leaves, on
        // its upper side, which the routines' lines below it leave free.
        if (at_right)
            labels.push_back({"<tspan class=\"guide\" font-style=\"italic\">" +
                                  std::string(g.label) + "</tspan>",
                              guide_colour, last_y + 4});
        else {
            constexpr double text_y = top + 12;
            const double slope = (before_y - last_y) / std::max(last_x - before_x, 1.0);
            const double line_x = last_x - (text_y - last_y) / std::max(slope, 0.1);
            svg += text_element(line_x - 6, text_y, g.label, "end", guide_colour, 12,
                                " class=\"guide\" font-style=\"italic\"");
        }
    }
    return svg;
}

// A line per routine; a zero has no place on a log scale, so it is left out.
std::vector<routine_line> lines_of(const std::vector<routine_figures>& figures,
                                   growth_measure measure) {
    std::vector<routine_line> lines;
    for (const routine_figures& f : figures) {
        if (lines.empty() || lines.back().row != f.row) lines.push_back({f.row, {}});
        const double v = measured(f, measure);
        if (v > 0) lines.back().points.push_back({f.count, v});
    }
    return lines;
}

std::string lines_svg(const std::vector<routine_line>& lines, const plot_frame& f) {
    std::string svg;
    for (const routine_line& line : lines) {
        if (line.points.empty()) continue;
        const line_style& style = style_of(line.row);
        std::string points, dots;
        for (const auto& [count, value] : line.points) {
            const double px = f.x.at(count), py = f.y.at(value);
            points += number(px) + "," + number(py) + " ";
            dots += "<circle cx=\"" + number(px) + "\" cy=\"" + number(py) +
                    "\" r=\"2.5\" fill=\"" + style.colour + "\"/>\n";
        }
        const std::string dash =
            *style.dash == '\0' ? "" : " stroke-dasharray=\"" + std::string(style.dash) + "\"";
        svg += "<polyline class=\"routine\" fill=\"none\" stroke=\"" + std::string(style.colour) +
               "\" stroke-width=\"2\"" + dash + " points=\"" + points + "\"/>\n" + dots;
    }
    return svg;
}

// The routines' names beside their lines' ends; lines that lie on one
// another share one label that names them all, each in its colour. The
// routines with no line are named below the plot.
void routine_labels(const std::vector<routine_line>& lines, const plot_frame& f,
                    std::vector<label>& labels, std::string& left_out) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const routine_line& line = lines[i];
        if (line.points.empty()) {
            left_out += (left_out.empty() ? "" : ", ") + std::string(line.row->name);
            continue;
        }
        auto same = [&](const routine_line& other) { return other.points == line.points; };
        if (std::any_of(lines.begin(), lines.begin() + static_cast<long>(i), same)) continue;
        std::string names;
        for (std::size_t j = i; j < lines.size(); ++j)
            if (same(lines[j]))
                names += std::string(names.empty() ? "" : " = ") + "<tspan fill=\"" +
                         style_of(lines[j].row).colour + "\">" + escaped(lines[j].row->name) +
                         "</tspan>";
        labels.push_back({names, style_of(line.row).colour, f.y.at(line.points.back().second) + 4});
    }
}

// Every label at the right, moved apart where they would overlap and joined
// to its line's end where it had to move.
std::string labels_svg(const std::vector<label>& labels, const std::string& left_out) {
    std::vector<double> ys;
    for (const label& l : labels) ys.push_back(l.y);
    ys = spread(ys);
    std::string svg;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (std::abs(ys[k] - labels[k].y) > 1)
            svg += line_element(right + 2, labels[k].y - 4, right + 10, ys[k] - 4, labels[k].colour,
                                1);
        svg += "<text x=\"" + number(right + 12) + "\" y=\"" + number(ys[k]) +
               "\" text-anchor=\"start\" fill=\"" + labels[k].colour + "\" font-size=\"12\">" +
               labels[k].text + "</text>\n";
    }
    if (!left_out.empty())
        svg += text_element(left, height - 12, "Not on the plot (none at all): " + left_out,
                            "start", "#333333", 12);
    return svg;
}

// The measure as the table shows it: time to a tenth of a microsecond.
std::string measure_text(const routine_figures& f, growth_measure measure) {
    const double v = measured(f, measure);
    return measure == growth_measure::time ? fixed(v, 1)
                                           : std::to_string(static_cast<long long>(v));
}

// A block of count columns, each as wide as its widest figure, right-aligned
// after the routines' names.
std::string table_block(const std::vector<const algorithm_row*>& rows,
                        const std::vector<int>& counts, std::size_t name_width,
                        const std::vector<std::size_t>& widths,
                        const std::vector<routine_figures>& figures, growth_measure measure) {
    auto cell = [](const std::string& text, std::size_t wide) {
        return std::string(wide > text.size() ? wide - text.size() : 0, ' ') + text;
    };
    std::string text = std::string("routine") + std::string(name_width - 7, ' ');
    for (std::size_t k = 0; k < counts.size(); ++k)
        text += cell(std::to_string(counts[k]), widths[k]);
    text += "\n";
    for (const algorithm_row* row : rows) {
        std::string name = row->name;
        name.resize(std::max(name.size(), name_width), ' ');
        text += name;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            std::string figure = "-";
            for (const routine_figures& f : figures)
                if (f.row == row && f.count == counts[k]) figure = measure_text(f, measure);
            text += cell(figure, widths[k]);
        }
        text += "\n";
    }
    return text;
}

}  // namespace

std::string growth_table(const std::vector<routine_figures>& figures, const page_choice& choice,
                         growth_measure measure) {
    std::vector<const algorithm_row*> rows;
    std::vector<int> counts;
    std::size_t name_width = 7;
    for (const routine_figures& f : figures) {
        if (std::find(rows.begin(), rows.end(), f.row) == rows.end()) rows.push_back(f.row);
        if (std::find(counts.begin(), counts.end(), f.count) == counts.end())
            counts.push_back(f.count);
        name_width = std::max(name_width, text_columns(f.row->name));
    }
    std::sort(counts.begin(), counts.end());
    std::vector<std::size_t> widths;
    for (int count : counts) {
        std::size_t wide = std::to_string(count).size();
        for (const routine_figures& f : figures)
            if (f.count == count) wide = std::max(wide, measure_text(f, measure).size());
        widths.push_back(wide + 1);
    }
    const measure_row* m = &measures[0];
    for (const measure_row& r : measures)
        if (r.measure == measure) m = &r;
    // A file name too long for the title's line goes on a line of its own.
    const std::string filter = ", filter " + json_string(filter_name(choice.filter));
    const std::string line = "ravelbox-lab growth: " + source_text(choice) + filter;
    std::string text = text_columns(line) <= 80 ? line + "\n"
                                                : "ravelbox-lab growth: the file below" + filter +
                                                      "\n" + cp437_to_utf8(choice.file) + "\n";
    text += std::string(m->axis) + ", by the number of cells sorted\n";
    // As many count columns as fit in 80 beside the names, then the next block.
    for (std::size_t first = 0; first < counts.size();) {
        std::size_t end = first, used = name_width;
        while (end < counts.size() && (end == first || used + widths[end] <= 80))
            used += widths[end++];
        text +=
            "\n" + table_block(rows, {counts.begin() + first, counts.begin() + end}, name_width,
                               {widths.begin() + first, widths.begin() + end}, figures, measure);
        first = end;
    }
    return text + "\n--format csv gives every figure of every run; --plot FILE.svg draws them.\n";
}

const line_style& line_style_of(const algorithm_row& row) {
    static constexpr line_style unstyled{"", black, solid};
    for (const line_style& style : line_styles)
        if (std::string_view(style.code_name) == row.code_name) return style;
    return unstyled;
}

const char* measure_name(growth_measure measure) {
    for (const measure_row& m : measures)
        if (m.measure == measure) return m.name;
    return "";
}

bool find_measure(const std::string& name, growth_measure& measure) {
    for (const measure_row& m : measures) {
        if (name == m.name) {
            measure = m.measure;
            return true;
        }
    }
    return false;
}

double measured(const routine_figures& f, growth_measure measure) {
    switch (measure) {
        case growth_measure::comparisons:
            return static_cast<double>(f.counts.comparisons);
        case growth_measure::stores:
            return static_cast<double>(f.counts.stores);
        case growth_measure::checkpoints:
            return static_cast<double>(f.counts.checkpoints);
        case growth_measure::time:
            return f.plain.median_us;
    }
    return 0;
}

std::string growth_svg(const std::vector<routine_figures>& figures, const page_choice& choice,
                       growth_measure measure) {
    const plot_frame frame = frame_for(figures, measure);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                      "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
                      number(height) +
                      "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += axes_svg(frame, figures, choice);
    // Guides in microseconds would say nothing: they are for the counts.
    std::vector<label> labels;
    if (measure != growth_measure::time) svg += guides_svg(frame, labels);
    const std::vector<routine_line> lines = lines_of(figures, measure);
    svg += lines_svg(lines, frame);
    std::string left_out;
    routine_labels(lines, frame, labels, left_out);
    svg += labels_svg(labels, left_out);
    return svg + "</svg>\n";
}

}  // namespace ravelbox::lab
