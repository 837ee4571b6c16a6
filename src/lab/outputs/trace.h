// Every operation of one run, in order, as JSON Lines, CSV or text in words:
// reads, comparisons, stores, exchanges and checkpoints, numbered from 1,
// after a header that names the routine, the page and the count. Streamed:
// nothing is kept but the line being written.
#pragma once

#include <string>

#include "lab/formats/output_file.h"
#include "lab/run/lab_page.h"
#include "lab/run/operation_words.h"
#include "sorts/algorithm_table.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {

enum class trace_format { json_lines, csv, text };

// The bytes a trace of `events` operations takes at the least, to tell
// before it starts whether it is too long for a terminal.
long long least_trace_bytes(trace_format format, long long events);

struct trace_request {
    const algorithm_row* row = nullptr;
    page_choice choice;
    int count = page_cells;
    trace_format format = trace_format::json_lines;
    long long limit = 0;     // stop after this many events (0: no limit)
    long long break_at = 0;  // Ctrl-Break at this checkpoint (0: none)
};

// Writes the header and the events to `out`; returns the number of events
// written. `total` (the run's event count, 0 when not known) paces the
// progress line.
long long write_trace(const trace_request& request, const page_image& page, output_file& out,
                      long long total = 0);

}  // namespace ravelbox::lab
