/*
 * Turns the lab's command line into lab_options, or into a message saying what is wrong. The first
 * word picks a row of the command table; each later option is looked up in the options table,
 * checked against that command's bit and handed to its own small parser, which writes into the
 * options. Rules that involve several options wait until the whole line is read, and defaults that
 * depend on the command come last, apart from growth's format. The help texts are put together
 * here too, with filter and shape names taken from the tables that the parsers search.
 */
#include "lab/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "lab/json_text.h"
#include "lab/watch_layout.h"
#include "page/page_choices.h"
#include "pc/devices/display_doorbell.h"
#include "ui/file_prompt.h"

namespace ravelbox::lab {

namespace {

// The commands an option belongs to, one bit each.
constexpr unsigned of(lab_command command) {
    // The enumerator's value is the bit position, so masks are joined with | and tested with &.
    // Values must stay below the width of unsigned, or the shift is undefined.
    return 1u << static_cast<unsigned>(command);
}
constexpr unsigned compare_ = of(lab_command::compare);
constexpr unsigned growth_ = of(lab_command::growth);
constexpr unsigned trace_ = of(lab_command::trace);
constexpr unsigned record_ = of(lab_command::record);
constexpr unsigned watch_ = of(lab_command::watch);
constexpr unsigned html_ = of(lab_command::html);

// One command: the word typed for it and the whole text that its --help prints. The order of the
// rows is the order in which command_names and lab_commands list them.
struct command_row {
    lab_command command;
    const char* name;
    const char* help;
};

// clang-format off
const command_row commands[] = {
    {lab_command::compare, "compare",
     "usage: ravelbox-lab compare [--routine NAME]... [--page N | --file PATH]\n"
     "                            [--filter NAME] [--count N] [--shape S] [--seed N]\n"
     "                            [--format table|csv|json] [--wide] [-o FILE]\n"
     "Runs the routines on the same page and prints, one row per routine:\n"
     "comparisons of two keys, cells read and stored, exchanges, checkpoints, the\n"
     "most ranges held at once, whether the result is in order by the routine's\n"
     "key, the median time on a plain array, and how long the run lasts at each\n"
     "slow motion label (checkpoints x the pause). A routine named twice is run\n"
     "once. The table comes as two that fit 80 columns, the counts and then the\n"
     "times; --wide prints one.\n"},
    {lab_command::growth, "growth",
     "usage: ravelbox-lab growth [--routine NAME]... [--page N | --file PATH]\n"
     "                           [--filter NAME] [--counts N,N,...]\n"
     "                           [--format csv|json] [-o FILE] [--plot FILE.svg]\n"
     "                           [--measure comparisons|stores|checkpoints|time]\n"
     "                           [--shape S] [--seed N]\n"
     "Runs the routines on the first N cells of the page for each count (by\n"
     "default 16, 32, 64, ... 1024 and 1920) and writes the figures per routine\n"
     "and count. The counts are taken in increasing order, each once; a routine\n"
     "named twice is run once. --plot draws one measure (--measure, by default\n"
     "comparisons) against the count, both on log scales, one line per routine.\n"
     "A --shape is made anew for each count.\n"},
    {lab_command::trace, "trace",
     "usage: ravelbox-lab trace ROUTINE [--page N | --file PATH] [--filter NAME]\n"
     "                          [--count N] [--format jsonl|csv|text] [--limit N]\n"
     "                          [--break-at K] [-o FILE] [--force]\n"
     "                          [--shape S] [--seed N]\n"
     "Writes every operation of one run in order: reads, comparisons, stores,\n"
     "exchanges and checkpoints, numbered, after a header line. --limit stops\n"
     "after N operations; --break-at runs it as the program does when Ctrl-Break\n"
     "comes at checkpoint K. --format text says each operation in words. A trace\n"
     "of over 10 MB is not written to a terminal without -o, --limit or --force.\n"},
    {lab_command::record, "record",
     "usage: ravelbox-lab record ROUTINE -o FILE.cast [--page N | --file PATH]\n"
     "                           [--filter NAME] [--slow 1|2|4|8|16|32]\n"
     "                           [--max-seconds S] [--shape S] [--seed N]\n"
     "Records the run as the program shows it (the start prompt, the run, the\n"
     "result line) as an asciicast v2 file, made in virtual time: it plays back\n"
     "at the run's real pace. --max-seconds breaks the run there with\n"
     "\" -- BREAK\", as Ctrl-Break would; S is a plain decimal number of seconds,\n"
     "from one frame (0.016667) to the length of the run.\n"},
    {lab_command::watch, "watch",
     "usage: ravelbox-lab watch [ROUTINE]... [--page N | --file PATH]\n"
     "                          [--filter NAME] [--pace program|operations]\n"
     "                          [--slow 2|4|8|16|32] [--shape S] [--seed N]\n"
     "Runs one to four routines (by default radix exchange) live on the terminal,\n"
     "side by side on the same page: each panel shows the page as the program\n"
     "shows it, the cells of the last comparison and store highlighted, and the\n"
     "counts so far. --pace program (the default) gives every checkpoint the\n"
     "pause of --slow (default 2), as the program would; --pace operations gives\n"
     "every operation that pause, the race of the algorithms themselves.\n"
     "keys: Space pause, play on; Right, Left one checkpoint on, back; . , one\n"
     "operation on, back; + - speed x1/16 to x4096; Home, End the start, the\n"
     "finished pages; PgUp, PgDn a tenth of the longest run; Tab the next panel;\n"
     "? the keys; q, Esc or Ctrl-C leave.\n"},
    {lab_command::html, "html",
     "usage: ravelbox-lab html [ROUTINE]... -o FILE.html [--page N | --file PATH]\n"
     "                         [--filter NAME] [--count N] [--shape S] [--seed N]\n"
     "                         [--pace program|operations] [--slow 2|4|8|16|32]\n"
     "Writes one web page that plays the run of one routine, or a race of up to\n"
     "four on the same page, exactly as the lab counted it: each page in the\n"
     "program's colours and glyphs, the live counts, the cells compared and\n"
     "stored last, the last operation in words; play, step and seek both ways by\n"
     "keys or buttons. Below: compare's table (of the routines named, or all\n"
     "fourteen) and the growth plot of those shown. It works offline and fetches\n"
     "nothing. --pace program (the default) gives every checkpoint the pause of\n"
     "slow motion --slow (default 2); --pace operations gives each routine the\n"
     "same number of operations. No routine named: radix exchange.\n"},
};

// help_text puts the generated filter and shape lines between this head and the tail, so the head
// has to end with a line break in the middle of the page options, and the tail takes them up again
// at --count.
const char* const general_help_head =
    "usage: ravelbox-lab COMMAND [OPTION]...\n"
    "The companion of ravelbox: its fourteen sort routines, the very code the\n"
    "program runs, counted, traced, recorded, plotted and watched live.\n"
    "\n"
    "commands:\n"
    "  compare        every routine on the same page: a table of its figures\n"
    "  growth         the figures for a range of counts, and a log-log plot\n"
    "  trace ROUTINE  every operation of one run\n"
    "  record ROUTINE a recording of the run as the program shows it (asciicast v2)\n"
    "  watch          one to four routines live, side by side: pause, step, seek\n"
    "  html [ROUTINE] a web page that plays a run, or a race of up to four, offline\n"
    "\n"
    "the page (as the program fills it):\n"
    "  --page N       the Nth random page of the program's sequence (default 1)\n"
    "  --file PATH    a file, read as a sort run reads it\n";
const char* const general_help_tail =
    "  --count N      sort only the first N cells, 2 to 1920 (default 1920);\n"
    "                 a shape is made for the N cells\n"
    "a ROUTINE is named by its menu name (\"bubble sort\") or its code name\n"
    "(bubble_sort).\n"
    "\n"
    "ravelbox-lab COMMAND --help tells more; man ravelbox-lab tells all.\n"
    "exit status: 0 done, 1 a file could not be read or written,\n"
    "             2 a bad command line.\n";
// clang-format on

// What `compare`, `growth` and `trace` can write, each under its name.
struct format_row {
    // Not unique: "csv" stands in two rows, and the commands mask tells which one is meant.
    const char* name;
    unsigned commands;
    // The --format parser copies both this and the trace format. The one that the row's commands
    // have no use for is only a filler: "text" carries figures_format::table, for example.
    figures_format figures;
    trace_format trace;
};

// clang-format off
const format_row formats[] = {
    {"table", compare_,           figures_format::table, trace_format::json_lines},
    {"csv",   compare_ | growth_, figures_format::csv,   trace_format::json_lines},
    {"json",  compare_ | growth_, figures_format::json,  trace_format::json_lines},
    {"jsonl", trace_,             figures_format::table, trace_format::json_lines},
    {"csv",   trace_,             figures_format::table, trace_format::csv       },
    {"text",  trace_,             figures_format::table, trace_format::text      },
};
// clang-format on

// "a, b or c", or with `last` ", ": "a, b, c".
std::string one_of(const std::vector<std::string>& names, const char* last = " or ") {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, and `last` is used only before the
        // final one: jsonl, csv, text becomes "jsonl, csv or text". A single name comes out bare,
        // and an empty list gives an empty text.
        if (i != 0) text += i + 1 == names.size() ? last : ", ";
        text += names[i];
    }
    return text;
}

// What an option's parser knows of the rest of the line.
struct parse_state {
    // Set before any option is parsed; the parsers of --format and --slow follow it without a null
    // test.
    const command_row* command = nullptr;
    // These flags record that an option was given, which its value cannot show: --page 1 names the
    // default page, yet it must still clash with --file.
    bool page_given = false;
    bool measure_given = false;
    bool slow_given = false;
    bool filter_given = false;
    bool seed_given = false;
};

// Takes `value` into the options; empty when it is good, else what is wrong.
using option_parser = std::string (*)(const std::string& option, const std::string& value,
                                      lab_options& o, parse_state& state);

// One option. A row is shared by all the commands in its mask, so its parser has to suit each of
// them or look at the command in parse_state, as --format and --slow do.
struct option_row {
    const char* name;
    const char* short_name;  // another spelling, or nullptr
    unsigned commands;       // the commands that take it
    option_parser parse;
    bool flag = false;  // takes no value
};

// A whole number from `low` to `high`, nothing else.
bool parse_number(const std::string& text, long long low, long long high, long long& value) {
    // Eighteen digits always fit a long long, whose largest value has nineteen, so std::stoll
    // below cannot throw for overflow. Leading zeros are accepted but count towards the eighteen.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Written before the range test, so on false the value may hold a number outside the range;
    // callers use it only on true.
    value = std::stoll(text);
    return value >= low && value <= high;
}

// Digits, and a point and digits after them; never a sign, a blank, an
// exponent or a base. Nine digits each side at most.
bool parse_decimal(const std::string& text, double& value) {
    // Without a point, find gives npos and substr takes the whole text.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    // The "1" only lets a number without a point pass the digit test; it is not part of the value.
    // "5" passes, while "5.", ".5" and "1.2.3" fail, the last because its part after the first
    // point is "2.3".
    const std::string part = point == std::string::npos ? "1" : text.substr(point + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 9 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(whole) || !digits(part)) return false;
    // The text is known to be digits with at most one inner point, so strtod cannot meet a sign,
    // an exponent or "inf". It reads the point by the current C locale, which therefore has to use
    // '.'.
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// Two columns, menu name and code name. Names are padded to 24 characters, and resize would cut a
// longer one.
std::string routine_list() {
    std::string text;
    for (const algorithm_row& row : algorithm_table) {
        std::string name = row.name;
        name.resize(24, ' ');
        text += "  " + name + row.code_name + "\n";
    }
    return text;
}

// The line break must come right after " are:", and the text must begin with these words: the fuzz
// case for this parser accepts a message of several lines only in this form. The name goes through
// visible_text because it may hold control characters.
std::string no_routine(const std::string& name) {
    return "no routine is called \"" + visible_text(name) + "\"; the " + algorithm_count_word +
           " are:\n" + routine_list();
}

// The routine called `name` added to the list, where it was first named if
// it is named again; a message when there is none of that name.
std::string add_routine(const std::string& name, lab_options& o) {
    // Duplicates are found by comparing row pointers, not names, so "bubble sort" and
    // "bubble_sort" count as the same routine.
    const algorithm_row* row = find_algorithm(name);
    if (row == nullptr) return no_routine(name);
    if (std::find(o.routines.begin(), o.routines.end(), row) == o.routines.end())
        o.routines.push_back(row);
    return {};
}

std::string filter_list() {
    std::vector<std::string> names;
    for (const filter_row& row : filter_table) names.push_back(row.name);
    return one_of(names, ", ");
}

// With seeded_only the names end a sentence, so the last is joined by " and "; otherwise they form
// a plain list with commas.
std::string shape_list(bool seeded_only = false) {
    std::vector<std::string> names;
    for (const shape_row& row : shape_table)
        if (row.seeded || !seeded_only) names.push_back(row.name);
    return one_of(names, seeded_only ? " and " : ", ");
}

// Quotes the whole value as typed. For --counts that is the full list, not just the number that
// failed.
std::string range_message(const std::string& option, const std::string& range,
                          const std::string& got) {
    return option + " takes " + range + ", not \"" + visible_text(got) + "\"";
}

// Built at start-up from page_cells, so the messages follow the real page size. The parsers use
// it, so parse_arguments must not be called from another file's static initializer, which may run
// earlier.
const std::string cells_range = "2 to " + std::to_string(page_cells);

// clang-format off
const option_row options[] = {
    {"--routine", nullptr, compare_ | growth_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         return add_routine(value, o);
     }},
    {"--page", nullptr, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         if (!parse_number(value, 1, 1000000, n))
             return range_message(option, "a number from 1 to 1000000", value);
         o.choice.random_page = static_cast<long>(n);
         s.page_given = true;
         return std::string();
     }},
    {"--file", nullptr, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         // Fills choice.file itself, in code page 437: the fuzz case turns it back with
         // cp437_to_utf8 and expects the argument as given. A name cannot be empty, so later
         // checks read an empty choice.file as no --file.
         if (!typed_file_name(value, o.choice.file))
             return std::string(
                 "--file takes a name of 1 to 79 characters that the program's prompt can type");
         return std::string();
     }},
    {"--filter", nullptr, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         if (!find_filter(value, o.choice.filter))
             return "no filter \"" + visible_text(value) + "\"; the filters are: " + filter_list();
         s.filter_given = true;
         return std::string();
     }},
    {"--shape", nullptr, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         const shape_row* row = find_shape(value);
         if (row == nullptr) return "no shape \"" + visible_text(value) + "\"; the shapes are " + shape_list();
         o.choice.shape = row;
         return std::string();
     }},
    {"--seed", nullptr, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
         if (!parse_number(value, 0, 4294967295LL, n))
             return range_message(option, "a number from 0 to 4294967295", value);
         o.choice.seed = static_cast<std::uint32_t>(n);
         s.seed_given = true;
         return std::string();
     }},
    {"--count", nullptr, compare_ | trace_ | html_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, 2, page_cells, n))
             return range_message(option, "a number from " + cells_range, value);
         o.count = static_cast<int>(n);
         return std::string();
     }},
    {"--counts", nullptr, growth_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         // A second --counts replaces the first instead of adding to it.
         o.counts.clear();
         std::size_t start = 0;
         for (;;) {
             const std::size_t comma = value.find(',', start);
             long long n = 0;
             // On the last number comma is npos, and comma - start is still past the end, so
             // substr stops at the end of the text. For "16,64" the pieces are "16" at 0 and "64"
             // at 3. An empty piece, as in "16,,64" or after a closing comma, is refused by
             // parse_number.
             if (!parse_number(value.substr(start, comma - start), 2, page_cells, n))
                 return range_message(option, "numbers from " + cells_range + ", parted by commas",
                                      value);
             o.counts.push_back(static_cast<int>(n));
             if (comma == std::string::npos) break;
             start = comma + 1;
         }
         // Each count once, in increasing order: the plot draws them as one line.
         std::sort(o.counts.begin(), o.counts.end());
         // unique drops only equal neighbours, so the sort has to come first: "64,16,64" becomes
         // 16, 64, 64 and then 16, 64.
         o.counts.erase(std::unique(o.counts.begin(), o.counts.end()), o.counts.end());
         return std::string();
     }},
    {"--format", nullptr, compare_ | growth_ | trace_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         std::vector<std::string> names;
         for (const format_row& f : formats) {
             // Skipping the rows of other commands is what keeps the two "csv" rows apart: for
             // trace the first is passed over and the second sets trace_format::csv.
             if ((f.commands & of(s.command->command)) == 0) continue;
             if (value == f.name) {
                 o.format = f.figures;
                 o.trace_as = f.trace;
                 return std::string();
             }
             // By the end this holds only the formats that the command can write, ready for the
             // message: for growth, "csv or json".
             names.push_back(f.name);
         }
         return "no format \"" + visible_text(value) + "\" for " + s.command->name + "; it writes " +
                one_of(names);
     }},
    {"--output", "-o", compare_ | growth_ | trace_ | record_ | html_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         // An empty output means that none was given, in the checks for record and html, so
         // "--output=" is refused here.
         if (value.empty()) return std::string("--output needs a file name");
         o.output = value;
         return std::string();
     }},
    {"--plot", nullptr, growth_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         if (value.empty()) return std::string("--plot needs a file name");
         o.plot = value;
         return std::string();
     }},
    {"--measure", nullptr, growth_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         if (!find_measure(value, o.measure))
             return "no measure \"" + visible_text(value) +
                    "\"; the plot shows comparisons, stores, checkpoints or time";
         s.measure_given = true;
         return std::string();
     }},
    {"--limit", nullptr, trace_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, 1, 1000000000000000LL, n))
             return range_message(option, "a number of events from 1 up", value);
         o.limit = n;
         return std::string();
     }},
    {"--break-at", nullptr, trace_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, 1, 1000000000000000LL, n))
             return range_message(option, "a checkpoint number from 1 up", value);
         o.break_at = n;
         return std::string();
     }},
    {"--slow", nullptr, record_ | watch_ | html_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         const slow_motion_row* row = nullptr;
         // A watched run or a race on the lesson page needs a pause to keep
         // time by: not label 1's.
         const bool watched =
             s.command->command == lab_command::watch || s.command->command == lab_command::html;
         // The number is turned back into text before the lookup, so "02" finds label 2. Anything
         // that is not a number from 1 to 1000 leaves row null and falls into the message below.
         if (parse_number(value, 1, 1000, n)) row = find_slow_motion(std::to_string(n));
         // For watch and html a row without a pause counts as not found; record still takes it.
         if (row != nullptr && watched && row->factor == 0) row = nullptr;
         if (row == nullptr) {
             // Lists only the labels that this command accepts, by the same test of the factor as
             // above.
             std::vector<std::string> labels;
             for (const slow_motion_row& r : slow_motion_table)
                 if (!watched || r.factor > 0) labels.push_back(r.label);
             return range_message(option, "a slow motion label: " + one_of(labels), value);
         }
         o.slow = row;
         s.slow_given = true;
         return std::string();
     }},
    {"--pace", nullptr, watch_ | html_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         if (value == "program")
             o.pace = watch_pace::program;
         else if (value == "operations")
             o.pace = watch_pace::operations;
         else
             return range_message(option, "program or operations", value);
         return std::string();
     }},
    {"--max-seconds", nullptr, record_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         // Dividing by 1e6 makes seconds of a period counted in microseconds. A shorter limit than
         // one frame is refused, so "0" fails here and cannot be used to ask for no limit.
         const double frame = static_cast<double>(frame_period.count()) / 1e6;
         double s = 0;
         if (!parse_decimal(value, s) || s < frame)
             return range_message(option,
                                  "a plain decimal number of seconds from " +
                                      std::to_string(frame) + " (one frame)",
                                  value);
         o.max_seconds = s;
         return std::string();
     }},
    {"--wide", nullptr, compare_,
     [](const std::string&, const std::string&, lab_options& o, parse_state&) {
         o.wide = true;
         return std::string();
     }, true},
    {"--force", nullptr, trace_,
     [](const std::string&, const std::string&, lab_options& o, parse_state&) {
         o.force = true;
         return std::string();
     }, true},
};
// clang-format on

const command_row* find_command(const std::string& name) {
    for (const command_row& c : commands)
        if (name == c.name) return &c;
    return nullptr;
}

const command_row& row_of(lab_command command) {
    // The fallback to the first row only keeps the function total; help_text deals with
    // lab_command::none before calling it.
    for (const command_row& c : commands)
        if (c.command == command) return c;
    return commands[0];
}

const option_row* find_option(const std::string& name) {
    // short_name is null for options with a single spelling and must be tested first, as a
    // std::string cannot be compared with a null pointer.
    for (const option_row& row : options)
        if (name == row.name || (row.short_name != nullptr && name == row.short_name)) return &row;
    return nullptr;
}

std::string command_names() {
    std::vector<std::string> names;
    for (const command_row& c : commands) names.push_back(c.name);
    return one_of(names, ", ");
}

// The filter names after "--filter NAME  one of: ", filled to 80 columns.
std::string filter_help() {
    // Seventeen blanks, the width of "  --filter NAME  ", so wrapped names line up under the first
    // line's text.
    const std::string indent(17, ' ');
    std::string text = "  --filter NAME  one of:";
    std::size_t line_start = 0;
    for (const filter_row& row : filter_table) {
        // Found by address, which works only because the loop takes the rows by reference. The
        // last name gets no comma.
        const bool last = &row == std::end(filter_table) - 1;
        const std::string word = std::string(row.name) + (last ? "" : ",");
        // The length of the current line, a blank and the next word. At 75 characters a word of
        // four, comma included, still fits exactly 80; a word of five moves to a new line.
        if (text.size() - line_start + 1 + word.size() > 80) {
            text += "\n";
            // Taken after the line break is added, so the break is not counted in the new line's
            // length.
            line_start = text.size();
            text += indent + word;
        } else {
            text += " " + word;
        }
    }
    return text + "\n";
}

// One line per shape under "--shape NAME".
std::string shape_help() {
    std::string text =
        "  --shape NAME   a page of one shape, for the cells sorted (default random):\n";
    for (const shape_row& row : shape_table) {
        std::string name = row.name;
        // Four blanks and 15 padded characters put every description at the same column; a longer
        // name would be cut.
        name.resize(15, ' ');
        text += "    " + name + row.help + "\n";
    }
    return text + "  --seed N       the seed of " + shape_list(true) +
           ", 0 to 4294967295\n                 (default 1)\n";
}

}  // namespace

std::vector<int> default_counts() {
    std::vector<int> counts;
    // Doubles from 16 while below the page size: 16, 32 and so on to 1024. 2048 is past 1920, so
    // the loop stops and the full page is added. The strict < keeps the page size from coming
    // twice if it were itself a power of two.
    for (int n = 16; n < page_cells; n *= 2) counts.push_back(n);
    counts.push_back(page_cells);
    return counts;
}

std::string help_text(lab_command command) {
    // Without a command the general help is pieced together; with one, its table row already holds
    // the full text.
    if (command == lab_command::none)
        return general_help_head + filter_help() +
               "                 (random and file pages only)\n" + shape_help() + general_help_tail;
    return row_of(command).help;
}

std::vector<lab_command> lab_commands() {
    std::vector<lab_command> all;
    for (const command_row& c : commands) all.push_back(c.command);
    return all;
}

// Returns an empty string when the line is accepted. The parsers write straight into o, so after a
// message it may be partly filled and should not be used. Help and version return early with only
// their flag certain: routines and defaults may not be filled in.
std::string parse_arguments(int argc, const char* const* argv, lab_options& o) {
    // Needs argc of at least 1; with 0 the range would end before it begins.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return "no command given; ravelbox-lab --help lists them";
    if (args[0] == "--help" || args[0] == "-h") {
        o.help = true;
        return {};
    }
    if (args[0] == "--version") {
        o.version = true;
        return {};
    }
    parse_state state;
    // The command has to be the first word, since the options that follow are judged by it.
    state.command = find_command(args[0]);
    if (state.command == nullptr)
        return "no command \"" + visible_text(args[0]) + "\"; the commands are " + command_names();
    const command_row& command = *state.command;
    o.command = command.command;
    // growth has no table format. Set before the options are read, so that --format can still
    // change it.
    if (o.command == lab_command::growth) o.format = figures_format::csv;

    std::vector<std::string> positional;
    for (std::size_t k = 1; k < args.size(); ++k) {
        std::string option = args[k];
        std::string value;
        // Only long options are split at '=', so "-o=x" is looked up whole and refused.
        const bool has_inline = option.rfind("--", 0) == 0 && option.find('=') != std::string::npos;
        if (has_inline) {
            // Split at the first '=', so "--file=a=b" gives the value "a=b". The value is taken
            // first because the next line cuts it off.
            value = option.substr(option.find('=') + 1);
            option = option.substr(0, option.find('='));
        }
        // The line is read from left to right: help wins over whatever follows it, but a mistake
        // before it is reported instead.
        if (option == "--help" || option == "-h") {
            o.help = true;
            return {};
        }
        // Words without a leading dash are kept for the command to judge after the loop; a lone
        // "-" is one of them.
        if (option.rfind("-", 0) != 0 || option == "-") {
            positional.push_back(args[k]);
            continue;
        }
        const option_row* row = find_option(option);
        // From here on messages use the long name: -o given to watch is reported as --output.
        if (row != nullptr) option = row->name;
        // An unknown option and one that belongs to another command get the same answer.
        if (row == nullptr || (row->commands & of(o.command)) == 0)
            return visible_text(option) + " is not an option of " + command.name +
                   "; ravelbox-lab " + command.name + " --help lists them";
        if (!has_inline && !row->flag) {
            if (k + 1 >= args.size()) return option + " needs a value";
            // The next word is the value whatever it looks like, so "--file --help" hands "--help"
            // to --file and shows no help. The increment keeps the loop from reading it again.
            value = args[++k];
        }
        const std::string wrong = row->parse(option, value, o, state);
        if (!wrong.empty()) return wrong;
    }

    // Checks between options wait until here because they may come in any order.
    if (state.page_given && !o.choice.file.empty())
        return "--page and --file name two different pages; give one of them";
    // Only a page made by a shape has these limits; "--shape random" may go with --page, --file
    // and --filter.
    if (shaped(o.choice)) {
        const std::string shape = std::string("--shape ") + o.choice.shape->name;
        if (state.page_given || !o.choice.file.empty())
            return shape + " makes the page; --page and --file are for --shape random";
        if (state.filter_given)
            return shape + " is printable characters only; --filter is for random and file pages";
    }
    // choice.shape is followed even when no --shape was given, so lab_options has to start with it
    // pointing at a row.
    if (state.seed_given && !o.choice.shape->seeded)
        return "--seed is for the shapes that draw at random: " + shape_list(true);
    if (state.measure_given && o.plot.empty())
        return "--measure is for the plot; give --plot FILE.svg";
    const bool one_routine = o.command == lab_command::trace || o.command == lab_command::record;
    if (one_routine) {
        // None and several are both refused; trace and record have no --routine option to name one
        // otherwise.
        if (positional.size() != 1)
            return std::string(command.name) + " takes one routine; ravelbox-lab " + command.name +
                   " --help";
        const algorithm_row* row = find_algorithm(positional[0]);
        if (row == nullptr) return no_routine(positional[0]);
        o.routines = {row};
    } else if (o.command == lab_command::html) {
        // The page has to go to a named file, so "-" is refused as well as no name.
        if (o.output.empty() || o.output == "-")
            return "html needs the file to write: -o FILE.html";
        // Counts the names as typed, before add_routine drops repeats, so naming one routine five
        // times is still too many.
        if (positional.size() > most_panels)
            return "html races " + std::to_string(most_panels) + " routines at most, not " +
                   std::to_string(positional.size());
        for (const std::string& name : positional)
            if (std::string message = add_routine(name, o); !message.empty()) return message;
        // Has to be noted before the default routine is added, after which the list is no longer
        // empty. It keeps "none named" apart from "the first routine named".
        o.table_of_all = o.routines.empty();
        if (o.routines.empty()) o.routines.push_back(&algorithm_table[0]);
        // The --slow parser refuses a row without a pause for html, so the default is the second
        // row, not the first.
        if (!state.slow_given) o.slow = &slow_motion_table[1];
    } else if (o.command == lab_command::watch) {
        if (positional.size() > most_panels)
            return "watch shows at most " + std::to_string(most_panels) + " routines, not " +
                   std::to_string(positional.size());
        for (const std::string& name : positional) {
            const algorithm_row* row = find_algorithm(name);
            if (row == nullptr) return no_routine(name);
            o.routines.push_back(row);
        }
        // The program's default routine.
        if (o.routines.empty()) o.routines.push_back(&algorithm_table[0]);
        if (!state.slow_given) o.slow = &slow_motion_table[1];
    } else if (!positional.empty()) {
        // Only compare and growth reach this branch; they take their routines through --routine.
        return "\"" + visible_text(positional[0]) + "\" is not an option of " + command.name +
               "; name routines with --routine";
    }
    if (o.command == lab_command::record && o.output.empty())
        return "record needs the file to write: -o FILE.cast";
    // Filled in last, so that counts given by the user replace the default set instead of joining
    // it.
    if (o.command == lab_command::growth && o.counts.empty()) o.counts = default_counts();
    // Only compare and growth can still have an empty list here; for them no --routine means all
    // routines, in table order.
    if (o.routines.empty())
        for (const algorithm_row& row : algorithm_table) o.routines.push_back(&row);
    return {};
}

}  // namespace ravelbox::lab
