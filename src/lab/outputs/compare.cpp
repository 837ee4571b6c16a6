#include "lab/outputs/compare.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "lab/formats/json_text.h"
#include "lab/formats/key_words.h"
#include "lab/run/user_routine.h"
#include "pc/cp437.h"

namespace ravelbox::lab {

namespace {

// "1,234,567": easier to compare by eye down a column, where there is room.
std::string grouped(long long n, bool commas) {
    std::string digits = std::to_string(n);
    if (!commas) return digits;
    std::string out;
    const std::size_t first = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - first) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Microseconds to about three figures: "0.04", "10.0", "2340".
std::string micro_text(double us) {
    return us < 10 ? fixed(us, 2) : us < 1000 ? fixed(us, 1) : fixed(us, 0);
}

// A plain-array time, or `none` for a routine with no plain twin (a
// routine file, which is never timed).
std::string plain_figure(const routine_figures& f, const std::string& text, const char* none) {
    return f.plain.runs == 0 ? std::string(none) : text;
}

std::string padded(const std::string& text, std::size_t width, bool left) {
    const std::size_t used = text_columns(text);
    if (used >= width) return text;
    const std::string fill(width - used, ' ');
    return left ? text + fill : fill + text;
}

// "ravelbox-lab compare: random page 1, filter "no filter", 1920 cells"; a
// file name too long for that line goes on a line of its own.
std::string title_lines(const page_choice& choice, int count) {
    const std::string rest = ", filter " + json_string(filter_name(choice.filter)) + ", " +
                             std::to_string(count) + " cells";
    const std::string line = "ravelbox-lab compare: " + source_text(choice) + rest;
    if (text_columns(line) <= 80) return line + "\n";
    return "ravelbox-lab compare: the file below" + rest + "\n" + cp437_to_utf8(choice.file) + "\n";
}

// A column: its name on the header's second line, and on the first either
// the start of its name or a group's title spanning the columns that share it.
struct column {
    const char* group;
    std::string name;
    bool left;
    std::string (*cell)(const routine_figures&, bool commas, const slow_motion_row* slow);
    const slow_motion_row* slow = nullptr;  // the at-L columns'
};

// clang-format off
const column routine_column   {"",           "routine",  true,  [](const routine_figures& f, bool, const slow_motion_row*) { return std::string(f.row->name); }};
const column key_column       {"",           "key",      true,  [](const routine_figures& f, bool, const slow_motion_row*) { return std::string(words_of(f.row->key).column); }};
const column compared_column  {"",           "compared", false, [](const routine_figures& f, bool c, const slow_motion_row*) { return grouped(f.counts.comparisons, c); }};
const column reads_column     {"",           "reads",    false, [](const routine_figures& f, bool c, const slow_motion_row*) { return grouped(f.counts.reads, c); }};
const column stores_column    {"",           "stores",   false, [](const routine_figures& f, bool c, const slow_motion_row*) { return grouped(f.counts.stores, c); }};
const column exchanges_column {"ex-",        "changes",  false, [](const routine_figures& f, bool c, const slow_motion_row*) { return grouped(f.counts.exchanges, c); }};
const column checks_column    {"check-",     "points",   false, [](const routine_figures& f, bool c, const slow_motion_row*) { return grouped(f.counts.checkpoints, c); }};
const column stack_column     {"",           "stack",    false, [](const routine_figures& f, bool, const slow_motion_row*) { return f.counts.stack < 0 ? std::string("-") : std::to_string(f.counts.stack); }};
const column order_column     {"in",         "order",    true,  [](const routine_figures& f, bool, const slow_motion_row*) { return std::string(f.row->key == sort_key::none ? "-" : f.counts.in_order ? "yes" : "no"); }};
const column median_column    {"plain time", "median",   false, [](const routine_figures& f, bool, const slow_motion_row*) { return plain_figure(f, micro_text(f.plain.median_us), "-"); }};
const column range_column     {"plain time", "range",    false, [](const routine_figures& f, bool, const slow_motion_row*) { return plain_figure(f, micro_text(f.plain.fastest_us) + "-" + micro_text(f.plain.slowest_us), "-"); }};
// clang-format on

std::string at_cell(const routine_figures& f, bool, const slow_motion_row* slow) {
    return duration_text(slowed_seconds(f.counts.checkpoints, *slow));
}

std::vector<column> counts_columns() {
    return {routine_column,   key_column,    compared_column, reads_column, stores_column,
            exchanges_column, checks_column, stack_column,    order_column};
}

// The plain time, then a run at each slowed row of the slow motion menu.
std::vector<column> times_columns(bool with_routine) {
    std::vector<column> columns;
    if (with_routine) columns.push_back(routine_column);
    columns.push_back(median_column);
    columns.push_back(range_column);
    for (const slow_motion_row& slow : slowed_rows)
        columns.push_back({"slow", std::string("at ") + slow.label, false, at_cell, &slow});
    return columns;
}

// A group's title as the header shows it, with its unit.
std::string group_title(const char* group, const table_style& style) {
    const std::string g = group;
    if (g == "plain time") return style.utf8 ? "plain time, µs" : "plain time, us";
    if (g == "slow") return "slow motion run, h:mm:ss";
    return g;
}

std::string layout(const std::vector<column>& columns, const std::vector<routine_figures>& figures,
                   const table_style& style) {
    const std::size_t n = columns.size();
    std::vector<std::vector<std::string>> cells(figures.size());
    std::vector<std::size_t> widths(n);
    for (std::size_t c = 0; c < n; ++c) {
        widths[c] = columns[c].name.size();
        for (std::size_t r = 0; r < figures.size(); ++r) {
            cells[r].push_back(columns[c].cell(figures[r], style.wide, columns[c].slow));
            widths[c] = std::max(widths[c], text_columns(cells[r].back()));
        }
    }
    // The first header line: each run of columns sharing a group under one
    // title, widened at its right where the title is the longer.
    std::string top;
    for (std::size_t c = 0; c < n;) {
        std::size_t end = c + 1;
        while (end < n && *columns[c].group != '\0' &&
               std::string(columns[end].group) == columns[c].group)
            ++end;
        const std::string title = group_title(columns[c].group, style);
        std::size_t span = end - c - 1;
        for (std::size_t k = c; k < end; ++k) span += widths[k];
        if (text_columns(title) > span) widths[end - 1] += text_columns(title) - span;
        span = std::max(span, text_columns(title));
        if (c != 0) top += ' ';
        top += padded(title, span, end - c > 1 || columns[c].left);
        c = end;
    }
    auto line = [&](const std::vector<std::string>& texts) {
        std::string out;
        for (std::size_t c = 0; c < n; ++c) {
            if (c != 0) out += ' ';
            out += padded(texts[c], widths[c], columns[c].left);
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out + "\n";
    };
    while (!top.empty() && top.back() == ' ') top.pop_back();
    std::string out = top + "\n";
    std::vector<std::string> names;
    for (const column& c : columns) names.push_back(c.name);
    out += line(names);
    for (const std::vector<std::string>& row : cells) out += line(row);
    return out;
}

// Said only where a routine file stands in the table.
const char* const routine_file_legend =
    "a routine file (.lua): plain time -, as Lua's own pace is no figure of the\n"
    "  routine; uchr, the character as 0 to 255\n";

std::string legend(const table_style& style) {
    return std::string(
               "key: what \"in order\" is by: char, the character (128 to 255 below 0); cell,\n"
               "  the whole cell; bits, bits 6 to 0 of the character; - no key (your sort)\n"
               "compared: comparisons of two keys; reads, stores: cells read and stored (an\n"
               "  exchange reads two and stores two); exchanges: of two characters or cells\n"
               "checkpoints: the pauses a slowed run makes, one each, where Ctrl-C can stop it\n"
               "stack: the most ranges held at once; - the routine keeps no ranges\n"
               "in order: the cells end in order by the key; - the routine has no key\n"
               "plain time: a run on a plain array without pauses, on this machine: the median\n"
               "  and the range (fastest-slowest) of 7 to 101 repeats, in ") +
           (style.utf8 ? "µs" : "us (microseconds)") +
           "\nat L: how long a run lasts at slow motion L: checkpoints x L/2 ms, as h:mm:ss\n";
}

std::string table(const std::vector<routine_figures>& figures, const page_choice& choice,
                  const table_style& style) {
    std::string out = title_lines(choice, figures.empty() ? 0 : figures[0].count) + "\n";
    if (style.wide) {
        std::vector<column> all = counts_columns();
        for (const column& c : times_columns(false)) all.push_back(c);
        out += layout(all, figures, style);
    } else {
        out += layout(counts_columns(), figures, style) + "\n";
        out += layout(times_columns(true), figures, style);
    }
    const bool files = std::any_of(figures.begin(), figures.end(), [](const routine_figures& f) {
        return routine_file_of(*f.row) != nullptr;
    });
    return out + "\n" + legend(style) + (files ? routine_file_legend : "");
}

const std::string csv_head = [] {
    std::string head =
        "routine,code_name,key,count,comparisons,reads,stores,exchanges,checkpoints,stack,in_order,"
        "plain_time_us";
    for (const slow_motion_row& slow : slowed_rows)
        head += std::string(",seconds_at_") + slow.label;
    return head + ",plain_fastest_us,plain_slowest_us,plain_runs,shape,seed\n";
}();

// The seed of a seeded shape, else empty.
std::string seed_of(const page_choice& choice) {
    return choice.shape->seeded ? std::to_string(choice.seed) : std::string();
}

std::string csv_row(const routine_figures& f, const page_choice& choice) {
    std::string out = csv_field(f.row->name) + "," + f.row->code_name + "," +
                      words_of(f.row->key).text + "," + std::to_string(f.count);
    for (long long n : {f.counts.comparisons, f.counts.reads, f.counts.stores, f.counts.exchanges,
                        f.counts.checkpoints})
        out += "," + std::to_string(n);
    out += "," + (f.counts.stack < 0 ? std::string() : std::to_string(f.counts.stack));
    out += "," + (f.row->key == sort_key::none ? std::string()
                                               : std::string(f.counts.in_order ? "true" : "false"));
    out += "," + plain_figure(f, fixed(f.plain.median_us, 3), "");
    for (const slow_motion_row& slow : slowed_rows)
        out += "," + fixed(slowed_seconds(f.counts.checkpoints, slow), 3);
    out += "," + plain_figure(f, fixed(f.plain.fastest_us, 3), "") + "," +
           plain_figure(f, fixed(f.plain.slowest_us, 3), "") + "," + std::to_string(f.plain.runs);
    return out + "," + choice.shape->name + "," + seed_of(choice) + "\n";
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
    out += ",\"plain_time_us\":" + plain_figure(f, fixed(f.plain.median_us, 3), "null") +
           ",\"seconds_at\":{";
    for (const slow_motion_row& slow : slowed_rows) {
        if (&slow != slowed_rows.data()) out += ",";
        out += "\"" + std::string(slow.label) +
               "\":" + fixed(slowed_seconds(f.counts.checkpoints, slow), 3);
    }
    out += "},\"plain_fastest_us\":" + plain_figure(f, fixed(f.plain.fastest_us, 3), "null") +
           ",\"plain_slowest_us\":" + plain_figure(f, fixed(f.plain.slowest_us, 3), "null") +
           ",\"plain_runs\":" + std::to_string(f.plain.runs);
    return out + "}";
}

std::string json_routine_head(const algorithm_row& row) {
    return "{\"routine\":" + json_string(row.name) +
           ",\"code_name\":" + json_string(row.code_name) +
           ",\"key\":" + json_string(words_of(row.key).text);
}

std::string json_page(const page_choice& choice) {
    return "\"page\":{\"source\":" + json_string(source_text(choice)) +
           ",\"filter\":" + json_string(filter_name(choice.filter)) +
           ",\"shape\":" + json_string(choice.shape->name) + ",\"seed\":" +
           (choice.shape->seeded ? std::to_string(choice.seed) : std::string("null")) + "}";
}

}  // namespace

routine_figures measure_routine(const algorithm_row& row, const page_image& page, int count) {
    return {&row, count, count_run(row, page, count), plain_time_us(row, page, count)};
}

std::string duration_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::size_t text_columns(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = "";
    for (const char* v : {lc_all, lc_ctype, lang}) {
        if (v != nullptr && *v != '\0') {
            name = v;
            break;
        }
    }
    // "en_US.UTF-8", "C.utf8": the codeset after the dot, in any case, with or
    // without the dash.
    std::string codeset;
    const char* dot = std::strchr(name, '.');
    for (const char* p = dot != nullptr ? dot + 1 : ""; *p != '\0' && *p != '@'; ++p)
        if (*p != '-')
            codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return codeset == "utf8";
}

std::string compare_text(const std::vector<routine_figures>& figures, const page_choice& choice,
                         figures_format format, const table_style& style) {
    switch (format) {
        case figures_format::table:
            return table(figures, choice, style);
        case figures_format::csv: {
            std::string out = csv_head;
            for (const routine_figures& f : figures) out += csv_row(f, choice);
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
        for (const routine_figures& f : figures) out += csv_row(f, choice);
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
