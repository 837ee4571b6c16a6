#include "lab/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ui/file_prompt.h"

namespace ravelbox::lab {

namespace {

struct command_row {
    lab_command command;
    const char* name;
    const char* options;  // the options it takes, each followed by a space
    const char* help;
};

// clang-format off
const command_row commands[] = {
    {lab_command::compare, "compare",
     "--routine --page --file --filter --count --format --output ",
     "usage: ravelbox-lab compare [--routine NAME]... [--page N | --file PATH] [--filter NAME]\n"
     "                            [--count N] [--format table|csv|json] [-o FILE]\n"
     "Runs the routines on the same page and prints, one row per routine: comparisons of two\n"
     "keys, cells read and stored, exchanges, checkpoints, the most ranges held at once,\n"
     "whether the result is in order by the routine's key, the median time on a plain array,\n"
     "and how long the run lasts at each slow motion label (checkpoints x the pause).\n"},
    {lab_command::growth, "growth",
     "--routine --page --file --filter --counts --format --output --plot --measure ",
     "usage: ravelbox-lab growth [--routine NAME]... [--page N | --file PATH] [--filter NAME]\n"
     "                           [--counts N,N,...] [--format csv|json] [-o FILE]\n"
     "                           [--plot FILE.svg [--measure comparisons|stores|checkpoints|time]]\n"
     "Runs the routines on the first N cells of the page for each count (by default 16, 32,\n"
     "64, ... 1024 and 1920) and writes the figures per routine and count; --plot draws one\n"
     "measure against the count, both on log scales, one line per routine.\n"},
    {lab_command::trace, "trace",
     "--page --file --filter --count --format --output --limit --break-at ",
     "usage: ravelbox-lab trace ROUTINE [--page N | --file PATH] [--filter NAME] [--count N]\n"
     "                          [--format jsonl|csv] [--limit N] [--break-at K] [-o FILE]\n"
     "Writes every operation of one run in order: reads, comparisons, stores, exchanges and\n"
     "checkpoints, numbered, after a header line. --limit stops after N operations;\n"
     "--break-at runs it as the program does when Ctrl-Break comes at checkpoint K.\n"},
    {lab_command::record, "record",
     "--page --file --filter --output --slow --max-seconds ",
     "usage: ravelbox-lab record ROUTINE -o FILE.cast [--page N | --file PATH] [--filter NAME]\n"
     "                           [--slow 1|2|4|8|16|32] [--max-seconds S]\n"
     "Records the run as the program shows it (the start prompt, the run, the result line)\n"
     "as an asciicast v2 file, made in virtual time: it plays back at the run's real pace.\n"
     "--max-seconds breaks the run there with \" -- BREAK\", as Ctrl-Break would.\n"},
};
// clang-format on

const char* const general_help =
    "usage: ravelbox-lab COMMAND [OPTION]...\n"
    "The companion of ravelbox: its fourteen sort routines, the very code the program runs,\n"
    "counted, traced, recorded and plotted.\n"
    "\n"
    "commands:\n"
    "  compare        every routine on the same page: a table of its figures\n"
    "  growth         the figures for a range of counts, and a log-log plot\n"
    "  trace ROUTINE  every operation of one run\n"
    "  record ROUTINE a recording of the run as the program shows it (asciicast v2)\n"
    "\n"
    "the page (as the program fills it):\n"
    "  --page N       the Nth random page of the program's sequence (default 1)\n"
    "  --file PATH    a file, read as a sort run reads it\n"
    "  --filter NAME  one of: no filter, alphanumeric, alphabetic, lowercase, numeric,\n"
    "                 printable, printablex, punctuation, uppercase\n"
    "  --count N      sort only the first N cells, 2 to 1920 (default 1920)\n"
    "a ROUTINE is named by its menu name (\"bubble sort\") or its code name (bubble_sort).\n"
    "\n"
    "ravelbox-lab COMMAND --help tells more; man ravelbox-lab tells all.\n"
    "exit status: 0 done, 1 a file could not be read or written, 2 a bad command line.\n";

const command_row* find_command(const std::string& name) {
    for (const command_row& c : commands)
        if (name == c.name) return &c;
    return nullptr;
}

const command_row& row_of(lab_command command) {
    for (const command_row& c : commands)
        if (c.command == command) return c;
    return commands[0];
}

bool takes(const command_row& c, const std::string& option) {
    return std::string(c.options).find(option + " ") != std::string::npos;
}

// A whole number from `low` to `high`, nothing else.
bool parse_number(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

std::string routine_list() {
    std::string text;
    for (const algorithm_row& row : algorithm_table) {
        std::string name = row.name;
        name.resize(24, ' ');
        text += "  " + name + row.code_name + "\n";
    }
    return text;
}

std::string range_message(const std::string& option, const std::string& range,
                          const std::string& got) {
    return option + " takes " + range + ", not \"" + got + "\"";
}

// "a number from 2 to 1920": a count of cells of the page.
std::string cell_range(const char* what) {
    return std::string(what) + " from 2 to " + std::to_string(page_cells);
}

}  // namespace

std::vector<int> default_counts() {
    std::vector<int> counts;
    for (int n = 16; n < page_cells; n *= 2) counts.push_back(n);
    counts.push_back(page_cells);
    return counts;
}

std::string help_text(lab_command command) {
    return command == lab_command::none ? general_help : row_of(command).help;
}

std::string parse_arguments(int argc, const char* const* argv, lab_options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return "no command given; ravelbox-lab --help lists them";
    std::size_t k = 0;
    if (args[0] == "--help" || args[0] == "-h") {
        o.help = true;
        return {};
    }
    if (args[0] == "--version") {
        o.version = true;
        return {};
    }
    const command_row* command = find_command(args[0]);
    if (command == nullptr)
        return "no command \"" + args[0] + "\"; the commands are compare, growth, trace, record";
    o.command = command->command;
    if (o.command == lab_command::growth) o.format = figures_format::csv;
    ++k;

    bool page_given = false;
    bool measure_given = false;
    std::vector<std::string> positional;
    for (; k < args.size(); ++k) {
        std::string option = args[k];
        std::string value;
        const bool has_inline = option.rfind("--", 0) == 0 && option.find('=') != std::string::npos;
        if (has_inline) {
            value = option.substr(option.find('=') + 1);
            option = option.substr(0, option.find('='));
        }
        if (option == "--help" || option == "-h") {
            o.help = true;
            return {};
        }
        if (option == "-o") option = "--output";
        if (option.rfind("-", 0) != 0 || option == "-") {
            positional.push_back(args[k]);
            continue;
        }
        if (!takes(*command, option))
            return option + " is not an option of " + command->name + "; ravelbox-lab " +
                   command->name + " --help lists them";
        if (!has_inline) {
            if (k + 1 >= args.size()) return option + " needs a value";
            value = args[++k];
        }
        long long n = 0;
        if (option == "--routine") {
            const algorithm_row* row = find_algorithm(value);
            if (row == nullptr)
                return "no routine is called \"" + value + "\"; the " + algorithm_count_word +
                       " are:\n" + routine_list();
            o.routines.push_back(row);
        } else if (option == "--page") {
            if (!parse_number(value, 1, 1000000, n))
                return range_message(option, "a number from 1 to 1000000", value);
            o.choice.random_page = static_cast<long>(n);
            page_given = true;
        } else if (option == "--file") {
            if (value.empty() || value.size() >= file_name_size)
                return "--file takes a name of 1 to 79 characters, as the program's prompt does";
            o.choice.file = value;
        } else if (option == "--filter") {
            if (!find_filter(value, o.choice.filter))
                return "no filter \"" + value +
                       "\"; the filters are: no filter, alphanumeric, alphabetic, lowercase, "
                       "numeric, printable, printablex, punctuation, uppercase";
        } else if (option == "--count") {
            if (!parse_number(value, 2, page_cells, n))
                return range_message(option, cell_range("a number"), value);
            o.count = static_cast<int>(n);
        } else if (option == "--counts") {
            o.counts.clear();
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = value.find(',', start);
                const std::string part = value.substr(start, comma - start);
                if (!parse_number(part, 2, page_cells, n))
                    return range_message(option, cell_range("numbers") + ", parted by commas",
                                         value);
                o.counts.push_back(static_cast<int>(n));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (option == "--format") {
            bool known = false;
            if (o.command == lab_command::trace) {
                known = value == "jsonl" || value == "csv";
                o.trace_as = value == "csv" ? trace_format::csv : trace_format::json_lines;
            } else {
                known = value == "csv" || value == "json" ||
                        (value == "table" && o.command == lab_command::compare);
                o.format = value == "csv"    ? figures_format::csv
                           : value == "json" ? figures_format::json
                                             : figures_format::table;
            }
            if (!known)
                return "no format \"" + value + "\" for " + command->name + "; it writes " +
                       (o.command == lab_command::trace    ? "jsonl or csv"
                        : o.command == lab_command::growth ? "csv or json"
                                                           : "table, csv or json");
        } else if (option == "--output") {
            if (value.empty()) return "--output needs a file name";
            o.output = value;
        } else if (option == "--plot") {
            if (value.empty()) return "--plot needs a file name";
            o.plot = value;
        } else if (option == "--measure") {
            if (!find_measure(value, o.measure))
                return "no measure \"" + value +
                       "\"; the plot shows comparisons, stores, checkpoints or time";
            measure_given = true;
        } else if (option == "--limit") {
            if (!parse_number(value, 1, 1000000000000000LL, n))
                return range_message(option, "a number of events from 1 up", value);
            o.limit = n;
        } else if (option == "--break-at") {
            if (!parse_number(value, 1, 1000000000000000LL, n))
                return range_message(option, "a checkpoint number from 1 up", value);
            o.break_at = n;
        } else if (option == "--slow") {
            if (!parse_number(value, 1, 32, n) || (n & (n - 1)) != 0)
                return range_message(option, "a slow motion label: 1, 2, 4, 8, 16 or 32", value);
            o.label = static_cast<int>(n);
        } else if (option == "--max-seconds") {
            char* end = nullptr;
            errno = 0;
            const double s = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(s) || s <= 0 ||
                s > 1e9)
                return range_message(option, "a number of seconds above 0", value);
            o.max_seconds = s;
        }
    }

    if (page_given && !o.choice.file.empty())
        return "--page and --file name two different pages; give one of them";
    if (measure_given && o.plot.empty()) return "--measure is for the plot; give --plot FILE.svg";
    const bool one_routine = o.command == lab_command::trace || o.command == lab_command::record;
    if (one_routine) {
        if (positional.size() != 1)
            return std::string(command->name) + " takes one routine; ravelbox-lab " +
                   command->name + " --help";
        const algorithm_row* row = find_algorithm(positional[0]);
        if (row == nullptr)
            return "no routine is called \"" + positional[0] + "\"; the " + algorithm_count_word +
                   " are:\n" + routine_list();
        o.routines = {row};
    } else if (!positional.empty()) {
        return "\"" + positional[0] + "\" is not an option of " + command->name +
               "; name routines with --routine";
    }
    if (o.command == lab_command::record && o.output.empty())
        return "record needs the file to write: -o FILE.cast";
    if (o.command == lab_command::growth && o.counts.empty()) o.counts = default_counts();
    if (o.routines.empty())
        for (const algorithm_row& row : algorithm_table) o.routines.push_back(&row);
    return {};
}

}  // namespace ravelbox::lab
