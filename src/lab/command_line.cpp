#include "lab/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string_view>

#include "lab/formats/json_text.h"
#include "lab/view/watch_layout.h"
#include "page/page_choices.h"
#include "pc/devices/display_doorbell.h"
#include "ui/file_prompt.h"

namespace ravelbox::lab {

namespace {

// The commands an option belongs to, one bit each.
constexpr unsigned of(lab_command command) {
    return 1u << static_cast<unsigned>(command);
}
constexpr unsigned compare_ = of(lab_command::compare);
constexpr unsigned growth_ = of(lab_command::growth);
constexpr unsigned trace_ = of(lab_command::trace);
constexpr unsigned record_ = of(lab_command::record);
constexpr unsigned sound_ = of(lab_command::sound);
constexpr unsigned watch_ = of(lab_command::watch);
constexpr unsigned html_ = of(lab_command::html);

// What a command takes for routines: any number by --routine (none: every
// one), exactly one, or one to a panel each (none: the program's default).
enum class routine_arguments { any, one, up_to_panels };

// Whether a command writes to -o: never, where asked, always (standard
// output too, "-o -"), or always to a file of its own.
enum class output_rule { none, optional, required, a_file };

// What `compare`, `growth` and `trace` can write, each under its name.
struct format_row {
    const char* name;
    // The --format parser copies both this and the trace format. The one that the row's commands
    // have no use for is only a filler: "text" carries figures_format::table, for example.
    figures_format figures;
    trace_format trace;
};

// Each command's formats, its default first.
// clang-format off
const format_row compare_formats[] = {
    {"table", figures_format::table, trace_format::json_lines},
    {"csv",   figures_format::csv,   trace_format::json_lines},
    {"json",  figures_format::json,  trace_format::json_lines},
};
const format_row growth_formats[] = {
    {"csv",   figures_format::csv,   trace_format::json_lines},
    {"json",  figures_format::json,  trace_format::json_lines},
    {"table", figures_format::table, trace_format::json_lines},
};
const format_row trace_formats[] = {
    {"jsonl", figures_format::table, trace_format::json_lines},
    {"csv",   figures_format::table, trace_format::csv       },
    {"text",  figures_format::table, trace_format::text      },
};
// clang-format on

struct command_row {
    lab_command command;
    const char* name;
    const char* synopsis;  // in the lab's list of commands, with its arguments
    const char* summary;
    routine_arguments routines;
    bool each_once;  // a routine named twice runs once
    bool page;       // --page, --file, --filter, --shape, --seed
    bool count;      // --count
    output_rule output;
    const char* output_name;              // what -o must name, where it must be given
    std::span<const format_row> formats;  // empty: no --format
    int slow;                             // the slow motion row without --slow; -1: no --slow
    bool paced;        // --pace: operations for a race, program for one routine, unless given
    const char* help;  // "{n}": the number of routines in words
};

// clang-format off
const command_row commands[] = {
    {lab_command::compare, "compare", "compare",
     "every routine on the same page: a table of its figures",
     routine_arguments::any, true, true, true, output_rule::optional, nullptr,
     compare_formats, -1, false,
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
    {lab_command::growth, "growth", "growth",
     "the figures for a range of counts, and a log-log plot",
     routine_arguments::any, true, true, false, output_rule::optional, nullptr,
     growth_formats, -1, false,
     "usage: ravelbox-lab growth [--routine NAME]... [--page N | --file PATH]\n"
     "                           [--filter NAME] [--counts N,N,...]\n"
     "                           [--format csv|json|table] [-o FILE] [--plot FILE.svg]\n"
     "                           [--measure comparisons|stores|checkpoints|time]\n"
     "                           [--shape S] [--seed N]\n"
     "Runs the routines on the first N cells of the page for each count (by\n"
     "default 16, 32, 64, ... 1024 and 1920) and writes the figures per routine\n"
     "and count: as CSV to a file or a pipe; on a terminal, unless a --format is\n"
     "given, as a table of comparisons (or the --measure of the plot), a row per\n"
     "routine and a column per count. The counts are taken in increasing order,\n"
     "each once; a routine named twice is run once. --plot draws one measure\n"
     "(--measure, by default comparisons) against the count, both on log scales,\n"
     "one line per routine. A --shape is made anew for each count.\n"},
    {lab_command::trace, "trace", "trace ROUTINE",
     "every operation of one run",
     routine_arguments::one, true, true, true, output_rule::optional, nullptr,
     trace_formats, -1, false,
     "usage: ravelbox-lab trace ROUTINE [--page N | --file PATH] [--filter NAME]\n"
     "                          [--count N] [--format jsonl|csv|text] [--limit N]\n"
     "                          [--break-at K] [-o FILE] [--force]\n"
     "                          [--shape S] [--seed N]\n"
     "Writes every operation of one run in order: reads, comparisons, stores,\n"
     "exchanges and checkpoints, numbered, after a header line. --limit stops\n"
     "after N operations; --break-at runs it as the program does when Ctrl-Break\n"
     "comes at checkpoint K. --format text says each operation in words. A trace\n"
     "of over 10 MB is not written to a terminal without -o, --limit or --force.\n"},
    {lab_command::record, "record", "record ROUTINE",
     "a recording of the run as the program shows it (asciicast v2)",
     routine_arguments::one, true, true, false, output_rule::required, "FILE.cast",
     {}, 0, false,
     "usage: ravelbox-lab record ROUTINE -o FILE.cast [--page N | --file PATH]\n"
     "                           [--filter NAME] [--slow 1|2|4|8|16|32]\n"
     "                           [--max-seconds S] [--shape S] [--seed N]\n"
     "Records the run as the program shows it (the start prompt, the run, the\n"
     "result line) as an asciicast v2 file, made in virtual time: it plays back\n"
     "at the run's real pace. --max-seconds breaks the run there with\n"
     "\" -- BREAK\", as Ctrl-Break would; S is a plain decimal number of seconds,\n"
     "from one frame (0.016667) to the length of the run.\n"},
    {lab_command::watch, "watch", "watch",
     "one to four routines live, side by side: pause, step, seek",
     routine_arguments::up_to_panels, false, true, true, output_rule::none, nullptr,
     {}, 1, true,
     "usage: ravelbox-lab watch [ROUTINE]... [--page N | --file PATH]\n"
     "                          [--filter NAME] [--count N] [--shape S] [--seed N]\n"
     "                          [--pace program|operations|comparisons]\n"
     "                          [--slow 2|4|8|16|32]\n"
     "Runs one to four routines (by default radix exchange) live on the terminal,\n"
     "side by side on the same page: each panel shows the page as the program\n"
     "shows it, the cells of the last comparison and store highlighted, and the\n"
     "counts so far. --pace program gives every checkpoint the pause of --slow\n"
     "(default 2), as the program would; --pace operations gives every operation\n"
     "that pause, the race of the algorithms themselves; --pace comparisons gives\n"
     "it to every comparison. One routine goes at the program's pace unless told;\n"
     "two or more race at the pace of operations.\n"
     "keys: Space pause, play on; Right, Left one checkpoint on, back; . , one\n"
     "operation on, back; + - speed x1/16 to x4096; Home, End the start, the\n"
     "finished pages; PgUp, PgDn a tenth of the longest run; Tab the next panel;\n"
     "? the keys; q, Esc or Ctrl-C leave.\n"},
    {lab_command::html, "html", "html [ROUTINE]",
     "a web page that plays a run, or a race of up to four, offline",
     routine_arguments::up_to_panels, true, true, true, output_rule::a_file, "FILE.html",
     {}, 1, true,
     "usage: ravelbox-lab html [ROUTINE]... -o FILE.html [--page N | --file PATH]\n"
     "                         [--filter NAME] [--count N] [--shape S] [--seed N]\n"
     "                         [--pace program|operations|comparisons]\n"
     "                         [--slow 2|4|8|16|32]\n"
     "Writes one web page that plays the run of one routine, or a race of up to\n"
     "four on the same page, exactly as the lab counted it: each page in the\n"
     "program's colours and glyphs, the live counts, the cells compared and\n"
     "stored last, the last operation in words; play, step and seek both ways by\n"
     "keys or buttons. Below: compare's table (of the routines named, or all\n"
     "{n}) and the growth plot of those shown. It works offline and fetches\n"
     "nothing. --pace program gives every checkpoint the pause of slow motion\n"
     "--slow (default 2); --pace operations gives each routine the same number\n"
     "of operations, --pace comparisons the same number of comparisons. One\n"
     "routine goes at the program's pace unless told; a race at the pace of\n"
     "operations. No routine named: radix exchange.\n"},
    {lab_command::sound, "sound", "sound [ROUTINE]",
     "the run heard: a WAV file of its comparisons and reads",
     routine_arguments::up_to_panels, false, true, true, output_rule::required, "FILE.wav",
     {}, 1, true,
     "usage: ravelbox-lab sound [ROUTINE]... -o FILE.wav [--page N | --file PATH]\n"
     "                          [--filter NAME] [--count N] [--shape S] [--seed N]\n"
     "                          [--pace program|operations|comparisons]\n"
     "                          [--slow 2|4|8|16|32] [--speed x1/16..x4096]\n"
     "Writes the sound of one to four routines' runs as the lesson page plays it\n"
     "(16-bit PCM, stereo, 44.1 kHz): every comparison sounds its first key and\n"
     "every read the key of its cell, low keys low and high keys high, at the\n"
     "moment the watch and the page show it, at --speed (default x1). Each\n"
     "routine sounds at most 16 notes a second, its own place from left to\n"
     "right. Pace and slow motion as for watch. \"-o -\" writes to a pipe, never\n"
     "to a terminal.\n"},
    {lab_command::new_routine, "new-routine", "new-routine",
     "a routine file of your own to start from, on standard output",
     routine_arguments::any, true, false, false, output_rule::none, nullptr,
     {}, -1, false,
     "usage: ravelbox-lab new-routine > my_sort.lua\n"
     "Writes a routine file that runs as it stands (an insertion sort in Lua 5.4),\n"
     "its comments the whole of what a routine may do with the page. Every command\n"
     "that takes a ROUTINE takes a file ending in .lua, or --routine-file PATH:\n"
     "  ravelbox-lab compare --routine-file my_sort.lua\n"
     "  ravelbox-lab watch quicksort my_sort.lua\n"},
};

const char* const general_help_head =
    "usage: ravelbox-lab COMMAND [OPTION]...\n"
    "The companion of ravelbox: its {n} sort routines, the very code the\n"
    "program runs, counted, traced, recorded, plotted and watched live.\n"
    "\n"
    "commands:\n";
const char* const general_help_page =
    "\n"
    "the page (as the program fills it):\n"
    "  --page N       the Nth random page of the program's sequence (default 1)\n"
    "  --file PATH    a file, read as a sort run reads it\n";
const char* const general_help_tail =
    "a ROUTINE is named by its menu name (\"bubble sort\") or its code name\n"
    "(bubble_sort), in any case, or is a file of your own ending in .lua (also\n"
    "--routine-file PATH): ravelbox-lab new-routine writes one to start from.\n"
    "\n"
    "ravelbox-lab COMMAND --help tells more; man ravelbox-lab tells all.\n"
    "exit status: 0 done, 1 a file could not be read or written or memory ran\n"
    "             out, 2 a bad command line.\n";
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
    const command_row* command = nullptr;
    std::vector<std::string> named;  // the routines named without an option, and by --routine-file
    std::vector<std::string> files;  // those named by --routine-file
    bool page_given = false;
    bool measure_given = false;
    bool slow_given = false;
    bool filter_given = false;
    bool seed_given = false;
    bool pace_given = false;
};

struct pace_row {
    const char* name;
    watch_pace pace;
};

// clang-format off
const pace_row paces[] = {
    {"program",     watch_pace::program    },
    {"operations",  watch_pace::operations },
    {"comparisons", watch_pace::comparisons},
};
// clang-format on

// Takes `value` into the options; empty when it is good, else what is wrong.
using option_parser = std::string (*)(const std::string& option, const std::string& value,
                                      lab_options& o, parse_state& state);

// The column of a command's row that says whether it takes an option, or
// `own`: the option's own list of commands.
enum class option_kind { page, count, routine, format, output, slow, pace, own };

struct option_row {
    const char* name;
    const char* short_name;  // another spelling, or nullptr
    option_kind kind;
    unsigned commands;  // `own`: the commands that take it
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

bool lua_file_name(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0;
}

// The routine called `name`, or the routine file at `name` (one ending in
// .lua, or `as_file`), loaded; nullptr and what is wrong when there is none.
const algorithm_row* routine_named(const std::string& name, bool as_file, const command_row& c,
                                   lab_options& o, std::string& wrong) {
    if (!as_file && !lua_file_name(name)) {
        const algorithm_row* row = find_routine(name);
        if (row == nullptr) wrong = no_routine(name);
        return row;
    }
    if (c.command == lab_command::record) {
        wrong = "record films the program's own run, which holds the " +
                std::string(algorithm_count_word) +
                " alone; trace, watch or html run a routine file";
        return nullptr;
    }
    if (!o.routine_files) o.routine_files = std::make_shared<user_routine_set>();
    return o.routine_files->add(name, wrong);
}

// The routine called `name` added to the list, where it was first named if
// it is named again; a message when there is none of that name.
std::string add_routine(const std::string& name, bool as_file, const command_row& c,
                        lab_options& o) {
    std::string wrong;
    const algorithm_row* row = routine_named(name, as_file, c, o, wrong);
    if (row == nullptr) return wrong;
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

const std::string cells_range = std::to_string(least_count) + " to " + std::to_string(page_cells);

// clang-format off
const option_row options[] = {
    {"--routine", nullptr, option_kind::routine, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         return add_routine(value, false, *s.command, o);
     }},
    {"--routine-file", nullptr, option_kind::own, compare_ | growth_ | trace_ | record_ | watch_ | html_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         if (value.empty()) return std::string("--routine-file needs a file name");
         if (s.command->routines == routine_arguments::any)
             return add_routine(value, true, *s.command, o);
         s.named.push_back(value);
         s.files.push_back(value);
         return std::string();
     }},
    {"--page", nullptr, option_kind::page, 0,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         if (!parse_number(value, 1, most_random_page, n))
             return range_message(
                 option, "a number from 1 to " + std::to_string(most_random_page), value);
         o.choice.random_page = static_cast<long>(n);
         s.page_given = true;
         return std::string();
     }},
    {"--file", nullptr, option_kind::page, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         // Fills choice.file itself, in code page 437: the fuzz case turns it back with
         // cp437_to_utf8 and expects the argument as given. A name cannot be empty, so later
         // checks read an empty choice.file as no --file.
         if (!typed_file_name(value, o.choice.file))
             return std::string(
                 "--file takes a name of 1 to 79 characters that the program's prompt can type");
         return std::string();
     }},
    {"--filter", nullptr, option_kind::page, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         if (!find_filter(value, o.choice.filter))
             return "no filter \"" + visible_text(value) + "\"; the filters are: " + filter_list();
         s.filter_given = true;
         return std::string();
     }},
    {"--shape", nullptr, option_kind::page, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         const shape_row* row = find_shape(value);
         if (row == nullptr) return "no shape \"" + visible_text(value) + "\"; the shapes are " + shape_list();
         o.choice.shape = row;
         return std::string();
     }},
    {"--seed", nullptr, option_kind::page, 0,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
         if (!parse_number(value, 0, 4294967295LL, n))
             return range_message(option, "a number from 0 to 4294967295", value);
         o.choice.seed = static_cast<std::uint32_t>(n);
         s.seed_given = true;
         return std::string();
     }},
    {"--count", nullptr, option_kind::count, 0,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, least_count, page_cells, n))
             return range_message(option, "a number from " + cells_range, value);
         o.count = static_cast<int>(n);
         return std::string();
     }},
    {"--counts", nullptr, option_kind::own, growth_,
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
    {"--format", nullptr, option_kind::format, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         std::vector<std::string> names;
         for (const format_row& f : s.command->formats) {
             if (value == f.name) {
                 o.format = f.figures;
                 o.trace_as = f.trace;
                 o.format_given = true;
                 return std::string();
             }
             names.push_back(f.name);
         }
         return "no format \"" + visible_text(value) + "\" for " + s.command->name + "; it writes " +
                one_of(names);
     }},
    {"--output", "-o", option_kind::output, 0,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         // An empty output means that none was given, in the checks for record and html, so
         // "--output=" is refused here.
         if (value.empty()) return std::string("--output needs a file name");
         o.output = value;
         return std::string();
     }},
    {"--plot", nullptr, option_kind::own, growth_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state&) {
         if (value.empty()) return std::string("--plot needs a file name");
         o.plot = value;
         return std::string();
     }},
    {"--measure", nullptr, option_kind::own, growth_,
     [](const std::string&, const std::string& value, lab_options& o, parse_state& s) {
         if (!find_measure(value, o.measure))
             return "no measure \"" + visible_text(value) +
                    "\"; the plot shows comparisons, stores, checkpoints or time";
         s.measure_given = true;
         return std::string();
     }},
    {"--limit", nullptr, option_kind::own, trace_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, 1, 1000000000000000LL, n))
             return range_message(option, "a number of events from 1 up", value);
         o.limit = n;
         return std::string();
     }},
    {"--break-at", nullptr, option_kind::own, trace_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         long long n = 0;
         if (!parse_number(value, 1, 1000000000000000LL, n))
             return range_message(option, "a checkpoint number from 1 up", value);
         o.break_at = n;
         return std::string();
     }},
    {"--slow", nullptr, option_kind::slow, 0,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         long long n = 0;
         const slow_motion_row* row = nullptr;
         // A watched run or a race on the lesson page needs a pause to keep
         // time by: not label 1's.
         const bool watched = s.command->paced;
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
    {"--pace", nullptr, option_kind::pace, 0,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state& s) {
         std::vector<std::string> names;
         for (const pace_row& row : paces) {
             if (value == row.name) {
                 o.pace = row.pace;
                 s.pace_given = true;
                 return std::string();
             }
             names.push_back(row.name);
         }
         return range_message(option, one_of(names), value);
     }},
    {"--max-seconds", nullptr, option_kind::own, record_,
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
    {"--speed", nullptr, option_kind::own, sound_,
     [](const std::string& option, const std::string& value, lab_options& o, parse_state&) {
         std::vector<std::string> speeds;
         for (int s = slowest_speed; s <= fastest_speed; ++s) {
             if (value == speed_text(s) || "x" + value == speed_text(s)) {
                 o.speed = s;
                 return std::string();
             }
             speeds.push_back(speed_text(s));
         }
         return range_message(option, "a speed from " + speeds.front() + " to " + speeds.back(),
                              value);
     }},
    {"--wide", nullptr, option_kind::own, compare_,
     [](const std::string&, const std::string&, lab_options& o, parse_state&) {
         o.wide = true;
         return std::string();
     }, true},
    {"--force", nullptr, option_kind::own, trace_,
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

// Whether the command takes the option, by the column of its row.
bool takes(const command_row& c, const option_row& option) {
    switch (option.kind) {
        case option_kind::page:
            return c.page;
        case option_kind::count:
            return c.count;
        case option_kind::routine:
            return c.routines == routine_arguments::any;
        case option_kind::format:
            return !c.formats.empty();
        case option_kind::output:
            return c.output != output_rule::none;
        case option_kind::slow:
            return c.slow >= 0;
        case option_kind::pace:
            return c.paced;
        case option_kind::own:
            break;
    }
    return (option.commands & of(c.command)) != 0;
}

std::string command_names(bool (*chosen)(const command_row&) = nullptr, const char* last = ", ") {
    std::vector<std::string> names;
    for (const command_row& c : commands)
        if (chosen == nullptr || chosen(c)) names.push_back(c.name);
    return one_of(names, last);
}

// "{n}" in a help text as the number of routines in words.
std::string with_routine_count(std::string text) {
    for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at))
        text.replace(at, 3, algorithm_count_word);
    return text;
}

// One line per command, from its row.
std::string command_list() {
    std::string text;
    for (const command_row& c : commands) {
        std::string synopsis = c.synopsis;
        synopsis.resize(14, ' ');
        text += "  " + synopsis + " " + c.summary + "\n";
    }
    return text;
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

// --count, with the commands whose rows take it.
std::string count_help() {
    return "  --count N      sort only the first N cells, " + cells_range + " (default " +
           std::to_string(page_cells) + "), for\n                 " +
           command_names([](const command_row& c) { return c.count; }, " and ") +
           "; a shape is\n                 made for the N cells\n";
}

// An option and its value taken into `o`; `k` moves past a value that
// follows. Empty when it is good.
std::string take_option(const std::vector<std::string>& args, std::size_t& k, lab_options& o,
                        parse_state& state) {
    std::string option = args[k];
    std::string value;
    const std::size_t equals = option.find('=');
    const bool has_inline = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (has_inline) {
        value = option.substr(equals + 1);
        option = option.substr(0, equals);
    }
    const command_row& command = *state.command;
    const option_row* row = find_option(option);
    if (row != nullptr) option = row->name;
    if (row == nullptr || !takes(command, *row))
        return visible_text(option) + " is not an option of " + command.name + "; ravelbox-lab " +
               command.name + " --help lists them";
    if (!has_inline && !row->flag) {
        if (k + 1 >= args.size()) return option + " needs a value";
        value = args[++k];
    }
    return row->parse(option, value, o, state);
}

// The rules between options about the page.
std::string check_page(const parse_state& state, const lab_options& o) {
    if (state.page_given && !o.choice.file.empty())
        return "--page and --file name two different pages; give one of them";
    if (shaped(o.choice)) {
        const std::string shape = std::string("--shape ") + o.choice.shape->name;
        if (state.page_given || !o.choice.file.empty())
            return shape + " makes the page; --page and --file are for --shape random";
        if (state.filter_given)
            return shape + " is printable characters only; --filter is for random and file pages";
    }
    if (state.seed_given && !o.choice.shape->seeded)
        return "--seed is for the shapes that draw at random: " + shape_list(true);
    if (state.measure_given && o.plot.empty())
        return "--measure is for the plot; give --plot FILE.svg";
    return {};
}

// The routines named on the line, as the command's row takes them.
std::string take_routines(const command_row& c, const parse_state& state, lab_options& o) {
    const std::vector<std::string>& named = state.named;
    const std::string name = c.name;
    switch (c.routines) {
        case routine_arguments::any:
            if (!named.empty())
                return "\"" + visible_text(named[0]) + "\" is not an option of " + name +
                       "; name routines with --routine";
            break;
        case routine_arguments::one:
            if (named.size() != 1)
                return name + " takes one routine; ravelbox-lab " + name + " --help";
            break;
        case routine_arguments::up_to_panels:
            if (named.size() > most_panels)
                return name + " takes " + std::to_string(most_panels) + " routines at most, not " +
                       std::to_string(named.size());
            break;
    }
    for (const std::string& routine : named) {
        std::string wrong;
        const bool as_file =
            std::find(state.files.begin(), state.files.end(), routine) != state.files.end();
        const algorithm_row* row = routine_named(routine, as_file, c, o, wrong);
        if (row == nullptr) return wrong;
        if (!c.each_once ||
            std::find(o.routines.begin(), o.routines.end(), row) == o.routines.end())
            o.routines.push_back(row);
    }
    o.table_of_all = o.routines.empty();
    if (o.routines.empty() && c.routines == routine_arguments::up_to_panels)
        o.routines.push_back(&algorithm_table[0]);  // the program's default routine
    // Routine files alone: beside every one of the fourteen.
    const bool files_alone =
        c.routines == routine_arguments::any &&
        std::all_of(o.routines.begin(), o.routines.end(),
                    [](const algorithm_row* row) { return routine_file_of(*row) != nullptr; });
    if (o.routines.empty() || files_alone) {
        std::vector<const algorithm_row*> all;
        for (const algorithm_row& row : algorithm_table) all.push_back(&row);
        o.routines.insert(o.routines.begin(), all.begin(), all.end());
    }
    return {};
}

std::string name_output(const command_row& c) {
    return std::string(c.name) + " needs the file to write: -o " + c.output_name;
}

// What the row gives where the line says nothing, and what it must say.
std::string finish(const command_row& c, const parse_state& state, lab_options& o) {
    const bool to_a_file = !o.output.empty() && o.output != "-";
    if ((c.output == output_rule::required && o.output.empty()) ||
        (c.output == output_rule::a_file && !to_a_file))
        return name_output(c);
    if (c.command == lab_command::growth && o.counts.empty()) o.counts = default_counts();
    // A race paced by checkpoints ranks the routines by their pauses, not
    // their work.
    if (c.paced && !state.pace_given)
        o.pace = o.routines.size() >= 2 ? watch_pace::operations : watch_pace::program;
    return {};
}

}  // namespace

const algorithm_row* find_routine(const std::string& name) {
    auto same = [&](const char* other) {
        const std::string_view b = other;
        return name.size() == b.size() &&
               std::equal(name.begin(), name.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const algorithm_row& row : algorithm_table)
        if (same(row.name) || same(row.code_name)) return &row;
    return nullptr;
}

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
    if (command == lab_command::none)
        return with_routine_count(general_help_head) + command_list() + general_help_page +
               filter_help() + "                 (random and file pages only)\n" + shape_help() +
               count_help() + general_help_tail;
    return with_routine_count(row_of(command).help);
}

std::vector<lab_command> lab_commands() {
    std::vector<lab_command> all;
    for (const command_row& c : commands) all.push_back(c.command);
    return all;
}

std::string parse_arguments(int argc, const char* const* argv, lab_options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return "no command given; ravelbox-lab --help lists them";
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "--version") {
        (args[0] == "--version" ? o.version : o.help) = true;
        return {};
    }
    parse_state state;
    state.command = find_command(args[0]);
    if (state.command == nullptr)
        return "no command \"" + visible_text(args[0]) + "\"; the commands are " + command_names();
    const command_row& c = *state.command;
    o.command = c.command;
    if (!c.formats.empty()) {
        o.format = c.formats[0].figures;
        o.trace_as = c.formats[0].trace;
    }
    if (c.slow >= 0) o.slow = &slow_motion_table[c.slow];

    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--help" || arg == "-h" || arg.rfind("--help=", 0) == 0) {
            o.help = true;
            return {};
        }
        if (arg.rfind("-", 0) != 0 || arg == "-") {
            state.named.push_back(arg);
        } else if (std::string wrong = take_option(args, k, o, state); !wrong.empty()) {
            return wrong;
        }
    }
    if (std::string wrong = check_page(state, o); !wrong.empty()) return wrong;
    if (std::string wrong = take_routines(c, state, o); !wrong.empty()) return wrong;
    return finish(c, state, o);
}

}  // namespace ravelbox::lab
