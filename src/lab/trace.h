// Every operation of one run, in order, as JSON Lines, CSV or text in words:
// reads, comparisons, stores, exchanges and checkpoints, numbered from 1,
// after a header that names the routine, the page and the count. Streamed:
// nothing is kept but the line being written.
#pragma once

#include <string>

#include "lab/lab_page.h"
#include "lab/output_file.h"
#include "sorts/algorithm_table.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {

enum class trace_format { json_lines, csv, text };

// One operation; its shape says which fields it has.
enum class trace_shape { cell, cell_and_attribute, pair, comparison, checkpoint };

struct trace_event {
    const char* op;  // as JSON and CSV name it: "read", "compare", "exchange_cells", ...
    trace_shape kind;
    int cell = held_aside;
    long long value = 0;  // a character, or the first key compared
    int cell_b = held_aside;
    long long value_b = 0;  // the attribute, the second character or key
    relation how = relation::less;
    bool result = false;
    long long checkpoint = 0;
};

struct operation;

// An operation as the trace lists it: `page` holds the characters after it
// (an exchange names them), `checkpoint` the checkpoints done with it.
trace_event event_of(const operation& op, const std::uint8_t* page, long long checkpoint);

// The operation numbered n as the text trace says it, line end included:
// "7 compare cell 959 '∟' (28) with cell 1919 ')' (41): not greater".
std::string text_line(long long n, const trace_event& e);

// A page attribute in the colour menu's words: "black on white".
std::string attribute_words(std::uint8_t attribute);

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
