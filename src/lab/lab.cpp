#include "lab/lab.h"

#include <cstdio>
#include <string>

#include "lab/command_line.h"
#include "lab/compare.h"
#include "lab/counting.h"
#include "lab/output_file.h"
#include "lab/plot.h"
#include "lab/progress.h"
#include "lab/record.h"
#include "lab/trace.h"
#include "pc/cp437.h"
#include "pc/files.h"

// The project's version, as the program has it.
#ifndef RAVELBOX_VERSION
#define RAVELBOX_VERSION "unknown"
#endif

namespace ravelbox::lab {

namespace {

constexpr int exit_done = 0;
constexpr int exit_file = 1;
constexpr int exit_usage = 2;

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

int compare(const lab_options& o, const page_image& page) {
    std::vector<routine_figures> figures;
    for (const algorithm_row* row : o.routines)
        figures.push_back(measure_routine(*row, page, o.count));
    return write_whole(o.output, compare_text(figures, o.choice, o.format));
}

int growth(const lab_options& o, const page_image& page) {
    // Every output can be made before the work starts, so that a name that
    // cannot be written costs nothing.
    output_file out, plot;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    if (!o.plot.empty() && !plot.open(o.plot)) return complain(plot.error(), exit_file);
    std::vector<routine_figures> figures;
    progress_line progress("growth");
    const double runs = static_cast<double>(o.routines.size() * o.counts.size());
    for (const algorithm_row* row : o.routines) {
        for (int count : o.counts) {
            figures.push_back(measure_routine(*row, page, count));
            progress.update(static_cast<double>(figures.size()) / runs);
        }
    }
    progress.finish();
    out.write(growth_text(figures, o.choice, o.format));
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
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    write_trace(request, page, out, total);
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

// The run fills its own page, as the program's does: only the file is
// looked at first.
int record(const lab_options& o) {
    if (!o.choice.file.empty()) {
        const int handle = open_file(o.choice.file.c_str());
        if (handle < 0) return cannot_open(o.choice.file);
        close_file(handle);
    }
    record_request request{o.routines[0], o.choice, o.label, o.max_seconds};
    output_file out;
    if (!out.open(o.output)) return complain(out.error(), exit_file);
    write_recording(request, out);
    if (!out.commit()) return complain(out.error(), exit_file);
    return exit_done;
}

}  // namespace

int run_lab(int argc, const char* const* argv) {
    lab_options o;
    const std::string wrong = parse_arguments(argc, argv, o);
    if (!wrong.empty()) return complain(wrong, exit_usage);
    if (o.version) {
        std::printf("ravelbox-lab %s\n", RAVELBOX_VERSION);
        return exit_done;
    }
    if (o.help) {
        std::fputs(help_text(o.command).c_str(), stdout);
        return exit_done;
    }
    const std::string shared = shared_file(o);
    if (!shared.empty()) return complain(shared, exit_usage);
    if (o.command == lab_command::record) return record(o);
    page_image page;
    if (!load_page(o.choice, page)) return cannot_open(o.choice.file);
    switch (o.command) {
        case lab_command::compare:
            return compare(o, page);
        case lab_command::growth:
            return growth(o, page);
        case lab_command::trace:
            return trace(o, page);
        case lab_command::record:
        case lab_command::none:
            break;
    }
    return exit_usage;
}

}  // namespace ravelbox::lab
