#include "lab/compare.h"

#include <cstdio>

#include "lab/json_text.h"

namespace ravelbox::lab {

namespace {

const char* key_text(sort_key key) {
    switch (key) {
        case sort_key::bits_6_to_0:
            return "bits 6 to 0";
        case sort_key::cell:
            return "cell";
        case sort_key::character:
            return "character";
        case sort_key::none:
            break;
    }
    return "none";
}

// "1,234,567": easier to compare by eye down a column.
std::string grouped(long long n) {
    std::string digits = std::to_string(n);
    std::string out;
    const std::size_t first = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - first) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string stack_text(int stack) {
    return stack < 0 ? "-" : std::to_string(stack);
}

std::string order_text(const routine_figures& f) {
    if (f.row->key == sort_key::none) return "-";
    return f.counts.in_order ? "yes" : "no";
}

std::string time_text(double us) {
    return us < 1000 ? fixed(us, 1) + " us" : fixed(us / 1000, 2) + " ms";
}

std::string padded(const std::string& text, std::size_t width, bool left) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return left ? text + fill : fill + text;
}

std::string title_line(const page_choice& choice, int count) {
    return source_text(choice) + ", filter " + json_string(filter_name(choice.filter)) + ", " +
           std::to_string(count) + " cells";
}

std::string table(const std::vector<routine_figures>& figures, const page_choice& choice) {
    struct column {
        const char* title;
        std::size_t width;
    };
    static constexpr column columns[] = {
        {"routine",     21},
        {"compared",    10},
        {"reads",       10},
        {"stores",      10},
        {"exchanges",   10},
        {"checkpoints", 12},
        {"stack",       6 },
        {"in order",    9 },
        {"plain time",  11},
        {"at 2",        8 },
        {"at 4",        8 },
        {"at 8",        8 },
        {"at 16",       9 },
        {"at 32",       9 },
    };
    auto row_text = [](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c != 0) line += ' ';
            line += padded(cells[c], columns[c].width, c == 0 || c == 7);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line + "\n";
    };
    std::string out =
        "ravelbox-lab compare: " + title_line(choice, figures.empty() ? 0 : figures[0].count) +
        "\n\n";
    std::vector<std::string> head;
    for (const column& c : columns) head.push_back(c.title);
    out += row_text(head);
    for (const routine_figures& f : figures) {
        std::vector<std::string> cells = {
            f.row->name,
            grouped(f.counts.comparisons),
            grouped(f.counts.reads),
            grouped(f.counts.stores),
            grouped(f.counts.exchanges),
            grouped(f.counts.checkpoints),
            stack_text(f.counts.stack),
            order_text(f),
            time_text(f.plain_us),
        };
        for (const slow_motion_row& slow : slowed_rows)
            cells.push_back(duration_text(slowed_seconds(f.counts.checkpoints, slow)));
        out += row_text(cells);
    }
    out +=
        "\ncompared: comparisons of two keys; reads and stores: cells (an exchange reads two and "
        "stores two);\nstack: most ranges held at once; plain time: the median on a plain array; "
        "at L: the pauses of\nslow motion L (checkpoints x L/2 ms)\n";
    return out;
}

const std::string csv_head = [] {
    std::string head =
        "routine,code_name,key,count,comparisons,reads,stores,exchanges,checkpoints,stack,in_order,"
        "plain_time_us";
    for (const slow_motion_row& slow : slowed_rows)
        head += std::string(",seconds_at_") + slow.label;
    return head + "\n";
}();

std::string csv_row(const routine_figures& f) {
    std::string out = csv_field(f.row->name) + "," + f.row->code_name + "," + key_text(f.row->key) +
                      "," + std::to_string(f.count);
    for (long long n : {f.counts.comparisons, f.counts.reads, f.counts.stores, f.counts.exchanges,
                        f.counts.checkpoints})
        out += "," + std::to_string(n);
    out += "," + (f.counts.stack < 0 ? std::string() : std::to_string(f.counts.stack));
    out += "," + (f.row->key == sort_key::none ? std::string()
                                               : std::string(f.counts.in_order ? "true" : "false"));
    out += "," + fixed(f.plain_us, 3);
    for (const slow_motion_row& slow : slowed_rows)
        out += "," + fixed(slowed_seconds(f.counts.checkpoints, slow), 3);
    return out + "\n";
}

std::string json_figures(const routine_figures& f) {
    std::string out = "{\"count\":" + std::to_string(f.count);
    const std::pair<const char*, long long> numbers[] = {
        {"comparisons", f.counts.comparisons},
        {"reads",       f.counts.reads      },
        {"stores",      f.counts.stores     },
        {"exchanges",   f.counts.exchanges  },
        {"checkpoints", f.counts.checkpoints},
    };
    for (const auto& [name, n] : numbers)
        out += ",\"" + std::string(name) + "\":" + std::to_string(n);
    out +=
        ",\"stack\":" + (f.counts.stack < 0 ? std::string("null") : std::to_string(f.counts.stack));
    out += ",\"in_order\":" + std::string(f.row->key == sort_key::none ? "null"
                                          : f.counts.in_order          ? "true"
                                                                       : "false");
    out += ",\"plain_time_us\":" + fixed(f.plain_us, 3) + ",\"seconds_at\":{";
    for (const slow_motion_row& slow : slowed_rows) {
        if (&slow != slowed_rows.data()) out += ",";
        out += "\"" + std::string(slow.label) +
               "\":" + fixed(slowed_seconds(f.counts.checkpoints, slow), 3);
    }
    return out + "}}";
}

std::string json_routine_head(const algorithm_row& row) {
    return "{\"routine\":" + json_string(row.name) +
           ",\"code_name\":" + json_string(row.code_name) +
           ",\"key\":" + json_string(key_text(row.key));
}

std::string json_page(const page_choice& choice) {
    return "\"page\":{\"source\":" + json_string(source_text(choice)) +
           ",\"filter\":" + json_string(filter_name(choice.filter)) + "}";
}

}  // namespace

// The values are matched to routine_figures by position, so they must follow the order of its
// fields. Only the row's address is stored.
routine_figures measure_routine(const algorithm_row& row, const page_image& page, int count) {
    return {&row, count, count_run(row, page, count), plain_time_us(row, page, count)};
}

std::string duration_text(double seconds) {
    if (seconds < 60) return fixed(seconds, 1) + " s";
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s < 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string compare_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                         figures_format format) {
    switch (format) {
        case figures_format::table:
            return table(figures, choice);
        case figures_format::csv: {
            std::string out = csv_head;
            for (const routine_figures& f : figures) out += csv_row(f);
            return out;
        }
        case figures_format::json: {
            std::string out = "{" + json_page(choice) + ",\"routines\":[\n";
            for (std::size_t i = 0; i < figures.size(); ++i) {
                std::string entry =
                    json_routine_head(*figures[i].row) + "," + json_figures(figures[i]).substr(1);
                out += entry + (i + 1 < figures.size() ? ",\n" : "\n");
            }
            return out + "]}\n";
        }
    }
    return {};
}

std::string growth_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                        figures_format format) {
    if (format != figures_format::json) {
        std::string out = csv_head;
        for (const routine_figures& f : figures) out += csv_row(f);
        return out;
    }
    // One entry per routine, its runs in the order measured.
    std::string out = "{" + json_page(choice) + ",\"routines\":[\n";
    for (std::size_t i = 0; i < figures.size();) {
        const algorithm_row* row = figures[i].row;
        out += json_routine_head(*row) + ",\"runs\":[";
        bool first = true;
        for (; i < figures.size() && figures[i].row == row; ++i) {
            out += (first ? "" : ",") + json_figures(figures[i]);
            first = false;
        }
        out += i < figures.size() ? "]},\n" : "]}\n";
    }
    return out + "]}\n";
}

}  // namespace ravelbox::lab
