#include "lab/lab.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "lab/command_line.h"
#include "lab/formats/json_text.h"
#include "lab/formats/output_file.h"
#include "lab/formats/progress.h"
#include "lab/outputs/compare.h"
#include "lab/outputs/lesson_page.h"
#include "lab/outputs/plot.h"
#include "lab/outputs/record.h"
#include "lab/outputs/trace.h"
#include "lab/outputs/wave.h"
#include "lab/run/counting.h"
#include "lab/view/watch.h"
#include "pc/cp437.h"
#include "pc/version.h"

namespace ravelbox::lab {

namespace {

constexpr int exit_done = 0;
constexpr int exit_file = 1;
constexpr int exit_usage = 2;

// The most of a trace written to a terminal unasked.
constexpr long long terminal_trace_bytes = 10 * 1000 * 1000;

int complain(const std::string& message, int status) {
    std::fprintf(stderr, "ravelbox-lab: %s\n", message.c_str());
    return status;
}

// Writes `text` whole to the file (or standard output).
int write_whole(const std::string& path, const std::string& text) {
    output_file out;
    if (!out.open(path)) return complain(out.error(), exit_file);
    out.write(text);
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

// The program's own words for a file its prompt cannot open.
int cannot_open(const std::string& name) {
    return complain("Can't open " + cp437_to_utf8(name) + ".", exit_file);
}

// Two names of one file: an output would overwrite the input before it is
// read, or the other output. Empty when every name is a file of its own.
std::string shared_file(const lab_options& o) {
    const std::string input = o.choice.file.empty() ? "" : cp437_to_utf8(o.choice.file);
    if (!input.empty() && same_file(o.output, input))
        return "the output is the input file " + input + "; write it elsewhere";
    if (!o.plot.empty() && !input.empty() && same_file(o.plot, input))
        return "--plot names the input file " + input + "; draw it elsewhere";
    if (!o.plot.empty() && same_file(o.output, o.plot))
        return "--plot and the output name the same file; give each its own";
    return {};
}

// Each routine file run once on the command's page, before any output is
// begun or the terminal touched: its error is the command's one line.
// compare counts every routine before it writes a byte, so its own run of a
// file is the check, and a file is not run twice for nothing.
std::string check_routine_files(const lab_options& o, const page_image& page) {
    if (!o.routine_files || o.command == lab_command::compare) return {};
    const int count = o.command == lab_command::growth ? o.counts.back() : o.count;
    return o.routine_files->check(page, count);
}

int compare(const lab_options& o, const page_image& page) {
    std::vector<routine_figures> figures;
    for (const algorithm_row* row : o.routines)
        figures.push_back(measure_routine(*row, page, o.count));
    const table_style style{
        o.wide, utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))};
    return write_whole(o.output, compare_text(figures, o.choice, o.format, style));
}

// The figures of every routine at every count, a shape drawn afresh at each
// count; the plain array timed only when `timed`, as the counts alone are
// quick to make. `progress`, when given, hears the share done.
std::vector<routine_figures> growth_figures(const std::vector<const algorithm_row*>& rows,
                                            const std::vector<int>& counts,
                                            const page_choice& choice, page_image& page, bool timed,
                                            progress_line* progress) {
    std::vector<routine_figures> figures;
    const double runs = static_cast<double>(rows.size() * counts.size());
    for (const algorithm_row* row : rows) {
        for (int count : counts) {
            if (shaped(choice)) load_page(choice, count, page);  // a shape of `count` cells
            figures.push_back(timed
                                  ? measure_routine(*row, page, count)
                                  : routine_figures{row, count, count_run(*row, page, count), {}});
            if (progress != nullptr) progress->update(static_cast<double>(figures.size()) / runs);
        }
    }
    return figures;
}

// A table to read on a terminal; CSV for a file, a pipe, or when asked.
bool growth_table_wanted(const lab_options& o) {
    if (o.format_given) return o.format == figures_format::table;
    return (o.output.empty() || o.output == "-") && isatty(STDOUT_FILENO) == 1;
}

int growth(const lab_options& o, page_image& page) {
    // Every output can be made before the work starts, so that a name that
    // cannot be written costs nothing.
    output_file out, plot;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    if (!o.plot.empty() && !plot.open(o.plot)) return complain(plot.error(), exit_file);
    progress_line progress("growth");
    const std::vector<routine_figures> figures =
        growth_figures(o.routines, o.counts, o.choice, page, true, &progress);
    progress.finish();
    out.write(growth_table_wanted(o) ? growth_table(figures, o.choice, o.measure)
                                     : growth_text(figures, o.choice, o.format));
    if (!o.plot.empty()) {
        plot.write(growth_svg(figures, o.choice, o.measure));
        if (!plot.commit()) return complain(plot.error(), exit_file);
    }
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

int trace(const lab_options& o, const page_image& page) {
    trace_request request{o.routines[0], o.choice, o.count, o.trace_as, o.limit, o.break_at};
    // A counted run first: it is quick, and gives the progress line its end.
    long long total = count_run(*request.row, page, o.count, o.break_at).events;
    if (o.limit != 0 && o.limit < total) total = o.limit;
    // Hundreds of megabytes scrolling past on a terminal help nobody, and
    // take minutes to stop.
    const bool to_terminal = (o.output.empty() || o.output == "-") && isatty(STDOUT_FILENO) == 1;
    const long long bytes = least_trace_bytes(o.trace_as, total);
    if (to_terminal && !o.force && bytes > terminal_trace_bytes)
        return complain("this trace is " + std::to_string(bytes / 1000000) +
                            " MB or more, too long for a terminal: give -o FILE, --limit N "
                            "or --force",
                        exit_usage);
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    write_trace(request, page, out, total);
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

int record(const lab_options& o, const page_image& page, std::uint32_t state_before_page) {
    record_request request{o.routines[0], o.choice, o.slow, o.max_seconds};
    request.state_before_page = state_before_page;
    request.checkpoints = count_run(*request.row, page, page_cells).checkpoints;
    // A limit past the end of the run would never be reached.
    const double run_seconds = slowed_seconds(request.checkpoints, *o.slow);
    if (o.max_seconds > run_seconds)
        return complain("--max-seconds takes at most the run, which lasts " +
                            fixed(run_seconds, 3) + " s for " + request.row->name +
                            " at slow motion " + o.slow->label,
                        exit_usage);
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    write_recording(request, out);
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

int html(const lab_options& o, const page_image& page) {
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    progress_line progress("html");
    lesson_request request = lesson_of(o.routines, o.choice, o.count, page, o.pace, *o.slow);
    progress.update(0.3);
    std::vector<routine_figures> table;
    if (o.table_of_all) {
        for (const algorithm_row& row : algorithm_table)
            table.push_back(measure_routine(row, page, o.count));
    } else {
        for (const algorithm_row* row : o.routines)
            table.push_back(measure_routine(*row, page, o.count));
    }
    request.table = compare_text(table, o.choice, figures_format::table, {false, true});
    progress.update(0.6);
    // The plot draws comparisons: no time is shown, so none is taken.
    page_image shapes = page;
    request.plot =
        growth_svg(growth_figures(o.routines, default_counts(), o.choice, shapes, false, nullptr),
                   o.choice, growth_measure::comparisons);
    progress.finish();
    out.write(lesson_html(request));
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

// The runs' notes as a WAV file. A terminal would show the samples as
// noise and might take them for its own sequences.
int sound(const lab_options& o, const page_image& page) {
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    if (out.terminal())
        return complain("a WAV file is not for a terminal: give -o FILE.wav, or a pipe",
                        exit_usage);
    std::vector<held_run> runs;
    std::vector<const held_run*> shown;
    runs.reserve(o.routines.size());
    for (const algorithm_row* row : o.routines)
        shown.push_back(&runs.emplace_back(*row, page, o.count));
    const double ms = race_ms(shown, o.pace, *o.slow, o.speed);
    if (ms > wave_most_ms)
        return complain("this race lasts " + clock_text(static_cast<long long>(ms)) + " at " +
                            speed_text(o.speed) + ", longer than a WAV file holds (" +
                            clock_text(static_cast<long long>(wave_most_ms)) +
                            "): give a faster --speed or a lower --slow",
                        exit_usage);
    sound_wave(shown, o.pace, *o.slow, o.speed, page, o.count,
               [&out](std::string_view bytes) { out.write(bytes); });
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

int run_command(const lab_options& o, page_image& page, std::uint32_t state_before_page) {
    switch (o.command) {
        case lab_command::compare:
            return compare(o, page);
        case lab_command::growth:
            return growth(o, page);
        case lab_command::trace:
            return trace(o, page);
        case lab_command::record:
            return record(o, page, state_before_page);
        case lab_command::watch:
            return run_watch({o.routines, o.choice, o.pace, o.slow, o.count}, page);
        case lab_command::html:
            return html(o, page);
        case lab_command::sound:
            return sound(o, page);
        case lab_command::new_routine:
        case lab_command::none:
            break;
    }
    return exit_usage;
}

// What each command holds in memory as it works, to say what ran out.
struct work_row {
    lab_command command;
    const char* doing;
    // What the command keeps of each operation of each run, bytes: the held
    // run's packed log with a snapshot every 4096 operations, and for the
    // lesson page that log again deflated and as text, as measured; 0: it
    // keeps none.
    double bytes_per_operation;
    double bytes_per_checkpoint;  // and of each checkpoint and comparison
};

// clang-format off
const work_row works[] = {
    {lab_command::compare, "counting",                  0,  0},
    {lab_command::growth,  "counting",                  0,  0},
    {lab_command::trace,   "tracing",                   0,  0},
    {lab_command::record,  "recording",                 0,  0},
    {lab_command::watch,   "holding the runs of",       5, 4},
    {lab_command::html,    "logging the lesson page of", 8, 4},
    {lab_command::sound,   "holding the runs of",       5, 4},
    {lab_command::new_routine, "writing",               0, 0},
};
// clang-format on

const work_row& work_of(lab_command command) {
    for (const work_row& w : works)
        if (w.command == command) return w;
    return works[0];
}

// "bubble sort", "bubble sort and heapsort", "bubble sort (4 runs)".
std::string routine_names(const std::vector<const algorithm_row*>& rows) {
    std::vector<const algorithm_row*> distinct;
    for (const algorithm_row* row : rows)
        if (std::find(distinct.begin(), distinct.end(), row) == distinct.end())
            distinct.push_back(row);
    if (distinct.size() == algorithm_count && distinct.size() > 1)
        return std::string("all ") + algorithm_count_word + " routines";
    std::string text;
    for (std::size_t i = 0; i < distinct.size(); ++i)
        text += std::string(i == 0                     ? ""
                            : i + 1 == distinct.size() ? " and "
                                                       : ", ") +
                distinct[i]->name;
    if (distinct.size() < rows.size()) text += " (" + std::to_string(rows.size()) + " runs)";
    return text;
}

// ": 43.8 million operations need about N MB", from counted runs, which
// hold nothing; empty where the command keeps no log.
std::string memory_figure(const lab_options& o, const work_row& work, const page_image& page) {
    if (work.bytes_per_operation == 0 || page.empty()) return {};
    double operations = 0, bytes = 0;
    for (const algorithm_row* row : o.routines) {
        const run_counts n = count_run(*row, page, o.count);
        operations += static_cast<double>(n.events);
        bytes += work.bytes_per_operation * static_cast<double>(n.events) +
                 work.bytes_per_checkpoint * static_cast<double>(n.checkpoints + n.comparisons);
    }
    return ": " + fixed(operations / 1e6, 1) + " million operations need about " +
           std::to_string(static_cast<long long>(bytes / 1e6 + 0.5)) + " MB";
}

// The one line that says what ran out of memory, and where it can be known,
// how much the work wanted. What the work held is freed by now; should even
// the line find no room, it is said without the details.
int out_of_memory(const lab_options& o, const page_image& page) {
    const work_row& work = work_of(o.command);
    try {
        std::string line =
            std::string("out of memory ") + work.doing + " " + routine_names(o.routines);
        try {
            line += memory_figure(o, work, page);
        } catch (const std::bad_alloc&) {
            // Not even the count: the line says what was being done.
        }
        return complain(line, exit_file);
    } catch (const std::bad_alloc&) {
        std::fputs("ravelbox-lab: out of memory\n", stderr);
        return exit_file;
    }
}

}  // namespace

int run_lab(int argc, const char* const* argv) {
    lab_options o;
    const std::string wrong = parse_arguments(argc, argv, o);
    if (!wrong.empty()) return complain(wrong, exit_usage);
    if (o.version) {
        std::printf("ravelbox-lab %s\n", project_version);
        return exit_done;
    }
    if (o.help) {
        std::fputs(help_text(o.command).c_str(), stdout);
        return exit_done;
    }
    if (o.command == lab_command::new_routine) {
        std::fputs(routine_template, stdout);
        return exit_done;
    }
    const std::string shared = shared_file(o);
    if (!shared.empty()) return complain(shared, exit_usage);
    page_image page;
    // Every output is committed only when whole, so an allocation that fails
    // leaves none behind: its unwinding removes what was begun.
    try {
        std::uint32_t state_before_page = 1;
        if (!load_page(o.choice, o.count, page, &state_before_page))
            return cannot_open(o.choice.file);
        if (const std::string failed = check_routine_files(o, page); !failed.empty())
            return complain(failed, exit_usage);
        return run_command(o, page, state_before_page);
    } catch (const std::bad_alloc&) {
        return out_of_memory(o, page);
    } catch (const user_routine_error& e) {
        // A routine file that ran on the command's page but fails on
        // another (growth's shapes): no output was committed.
        return complain(e.what(), exit_usage);
    }
}

}  // namespace ravelbox::lab
