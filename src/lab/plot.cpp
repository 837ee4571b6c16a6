#include "lab/plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lab/json_text.h"

namespace ravelbox::lab {

// clang-format off
const char* const line_colours[algorithm_count] = {
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#8c564b", "#c51b8a", "#636363",
    "#8c6d00", "#007c80", "#d35400", "#1a237e", "#6a3d9a", "#000000", "#556b2f",
};
// clang-format on

namespace {

struct measure_row {
    growth_measure measure;
    const char* name;
    const char* axis;  // the y axis's title
};

const measure_row measures[] = {
    {growth_measure::comparisons, "comparisons", "comparisons of two keys"   },
    {growth_measure::stores,      "stores",      "cells stored"              },
    {growth_measure::checkpoints, "checkpoints", "checkpoints (step calls)"  },
    {growth_measure::time,        "time",        "time on a plain array (us)"},
};

// The picture's frame: the plot area, with room for the title on top, the
// axes' labels at the left and bottom, and the routines' names at the right.
constexpr double width = 920;
constexpr double height = 580;
constexpr double left = 86;
constexpr double top = 64;
constexpr double right = 730;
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

std::string text_element(double x, double y, const std::string& text, const char* anchor,
                         const char* colour, int size, const char* extra = "") {
    std::string escaped;
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
           "\" fill=\"" + colour + "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" +
           escaped + "</text>\n";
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

}  // namespace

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
    const int low_decade = static_cast<int>(std::floor(std::log10(min_value)));
    const int high_decade =
        std::max(low_decade + 1, static_cast<int>(std::ceil(std::log10(max_value))));
    const scale x{std::log10(min_count) - 0.06, std::log10(max_count) + 0.06, left, right};
    const scale y{double(low_decade), double(high_decade), bottom, top};

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                      "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
                      number(height) +
                      "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    std::string title = m->axis;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    svg += text_element(left, 28, title + " against the number of cells sorted", "start", "#000000",
                        17, " font-weight=\"bold\"");
    svg += text_element(left, 48,
                        source_text(choice) + ", filter \"" + filter_name(choice.filter) +
                            "\"; the first cells of the page; both scales logarithmic",
                        "start", "#333333", 12);

    // The grid and the y axis: a line and a label per decade, short ticks
    // between them.
    for (int e = low_decade; e <= high_decade; ++e) {
        const double py = y.at(std::pow(10.0, e));
        svg += line_element(left, py, right, py, "#e0e0e0", 1);
        svg += line_element(left - 6, py, left, py, "#000000", 1);
        svg += text_element(left - 10, py + 4, decade_label(e), "end", "#000000", 12);
        for (int k = 2; k < 10 && e < high_decade; ++k) {
            const double minor = y.at(k * std::pow(10.0, e));
            svg += line_element(left - 3, minor, left, minor, "#000000", 1);
        }
    }
    // The x axis: a tick and a label at every count measured.
    std::vector<int> counts;
    for (const routine_figures& f : figures)
        if (std::find(counts.begin(), counts.end(), f.count) == counts.end())
            counts.push_back(f.count);
    for (int c : counts) {
        const double px = x.at(c);
        svg += line_element(px, top, px, bottom, "#f0f0f0", 1);
        svg += line_element(px, bottom, px, bottom + 6, "#000000", 1);
        svg += text_element(px, bottom + 20, std::to_string(c), "middle", "#000000", 12);
    }
    svg += line_element(left, top, left, bottom, "#000000", 1.5);
    svg += line_element(left, bottom, right, bottom, "#000000", 1.5);
    svg += text_element((left + right) / 2, bottom + 44, "cells sorted (count)", "middle",
                        "#000000", 13);
    svg +=
        text_element(22, (top + bottom) / 2, m->axis, "middle", "#000000", 13,
                     (" transform=\"rotate(-90 22 " + number((top + bottom) / 2) + ")\"").c_str());

    // The lines; a zero has no place on a log scale, so it is left out.
    struct label {
        std::string name;
        const char* colour;
        double y;
    };
    std::vector<label> labels;
    std::vector<std::string> left_out;
    for (std::size_t i = 0; i < figures.size();) {
        const algorithm_row* row = figures[i].row;
        const char* colour = line_colours[row - algorithm_table];
        std::string points, dots;
        double last_y = 0;
        for (; i < figures.size() && figures[i].row == row; ++i) {
            const double v = measured(figures[i], measure);
            if (v <= 0) continue;
            const double px = x.at(figures[i].count), py = y.at(v);
            points += number(px) + "," + number(py) + " ";
            dots += "<circle cx=\"" + number(px) + "\" cy=\"" + number(py) +
                    "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
            last_y = py;
        }
        if (points.empty()) {
            left_out.push_back(row->name);
            continue;
        }
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
               "\" stroke-width=\"2\" points=\"" + points + "\"/>\n" + dots;
        labels.push_back({row->name, colour, last_y + 4});
    }
    std::vector<double> ys;
    for (const label& l : labels) ys.push_back(l.y);
    ys = spread(ys);
    // Each name beside its line's end, joined to it where it had to move.
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (std::abs(ys[k] - labels[k].y) > 1)
            svg += line_element(right + 2, labels[k].y - 4, right + 10, ys[k] - 4, labels[k].colour,
                                1);
        svg += text_element(right + 12, ys[k], labels[k].name, "start", labels[k].colour, 12);
    }
    if (!left_out.empty()) {
        std::string names;
        for (const std::string& n : left_out) names += (names.empty() ? "" : ", ") + n;
        svg += text_element(left, height - 12, "Not on the plot (none at all): " + names, "start",
                            "#333333", 12);
    }
    return svg + "</svg>\n";
}

}  // namespace ravelbox::lab
