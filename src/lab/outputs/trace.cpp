#include "lab/outputs/trace.h"

#include "lab/formats/json_text.h"
#include "lab/formats/progress.h"
#include "lab/outputs/compare.h"
#include "lab/run/counting.h"
#include "lab/run/user_routine.h"
#include "page/page_choices.h"
#include "pc/cp437.h"
#include "terminal/cp437.h"

namespace ravelbox::lab {

namespace {

using shape = trace_shape;
using event = trace_event;

// Writes each operation of the run as a line, up to the limit.
class trace_sink {
  public:
    static constexpr bool keeps_lines = false;  // a trace says no line
    trace_sink(const trace_request& request, const std::uint8_t* bytes, output_file& out,
               long long total)
        : request_(request), bytes_(bytes), out_(out), total_(total), progress_("trace") {}

    long long events = 0;

    std::uint16_t take(const operation& op, const run_counter& c) {
        if (!is_operation(op.kind)) return 0;
        emit(event_of(op, bytes_, c.counts.checkpoints));
        if (op.kind != op_kind::checkpoint) return 0;
        const bool broken = request_.break_at != 0 && c.counts.checkpoints >= request_.break_at;
        // Past the limit nothing more is written, and the run may as well end.
        return broken || full() ? 1 : 0;
    }

  private:
    bool full() const { return request_.limit != 0 && events >= request_.limit; }

    void emit(const event& e) {
        if (full()) return;
        ++events;
        line_.clear();
        if (request_.format == trace_format::json_lines)
            json_line(e);
        else if (request_.format == trace_format::csv)
            csv_line(e);
        else
            line_ = text_line(events, e);
        out_.write(line_);
        if ((events & 0xFFFF) == 0 && total_ > 0)
            progress_.update(static_cast<double>(events) / static_cast<double>(total_));
    }

    void json_cell(int cell) {
        if (cell == held_aside)
            line_ += "null";
        else
            append_number(line_, cell);
    }
    void json_pair(const char* name, long long a, long long b) {
        line_ += name;
        append_number(line_, a);
        line_ += ',';
        append_number(line_, b);
        line_ += ']';
    }

    void json_line(const event& e) {
        line_ += "{\"n\":";
        append_number(line_, events);
        line_ += ",\"op\":\"";
        line_ += e.op;
        line_ += '"';
        switch (e.kind) {
            case shape::cell:
            case shape::cell_and_attribute:
                line_ += ",\"cell\":";
                append_number(line_, e.cell);
                line_ += ",\"char\":";
                append_number(line_, e.value);
                if (e.kind == shape::cell_and_attribute) {
                    line_ += ",\"attribute\":";
                    append_number(line_, e.value_b);
                }
                break;
            case shape::pair:
            case shape::comparison:
                line_ += ",\"cells\":[";
                json_cell(e.cell);
                line_ += ',';
                json_cell(e.cell_b);
                line_ += ']';
                json_pair(e.kind == shape::pair ? ",\"chars\":[" : ",\"keys\":[", e.value,
                          e.value_b);
                if (e.kind == shape::comparison) {
                    line_ += ",\"relation\":\"";
                    line_ += relation_text(e.how);
                    line_ += e.result ? "\",\"result\":true" : "\",\"result\":false";
                }
                break;
            case shape::checkpoint:
                line_ += ",\"k\":";
                append_number(line_, e.checkpoint);
                break;
        }
        line_ += "}\n";
    }

    // n,op,cell,value,cell_b,value_b,relation,result,checkpoint
    void csv_line(const event& e) {
        append_number(line_, events);
        line_ += ',';
        line_ += e.op;
        line_ += ',';
        if (e.kind != shape::checkpoint) {
            if (e.cell != held_aside) append_number(line_, e.cell);
            line_ += ',';
            append_number(line_, e.value);
        } else {
            line_ += ',';
        }
        line_ += ',';
        if (e.kind == shape::pair || e.kind == shape::comparison) {
            if (e.cell_b != held_aside) append_number(line_, e.cell_b);
        }
        line_ += ',';
        if (e.kind == shape::pair || e.kind == shape::comparison ||
            e.kind == shape::cell_and_attribute)
            append_number(line_, e.value_b);
        line_ += ',';
        if (e.kind == shape::comparison) {
            line_ += relation_text(e.how);
            line_ += e.result ? ",true" : ",false";
        } else {
            line_ += ',';
        }
        line_ += ',';
        if (e.kind == shape::checkpoint) append_number(line_, e.checkpoint);
        line_ += '\n';
    }

    const trace_request& request_;
    const std::uint8_t* bytes_;
    output_file& out_;
    long long total_;
    std::string line_;
    progress_line progress_;
};

std::string optional_number(long long n, const char* none) {
    return n == 0 ? none : std::to_string(n);
}

// The header of the text trace: every line within 80 columns, the start
// page as the screen shows it, 80 cells a line.
std::string text_header(const trace_request& request, const page_image& page) {
    const algorithm_row& row = *request.row;
    std::string h = "ravelbox-lab trace of " + std::string(row.name) + " (" + row.code_name +
                    "), the first " + std::to_string(request.count) + " cells\n";
    const std::string source = "page: " + source_text(request.choice) + ", filter " +
                               json_string(filter_name(request.choice.filter)) + "\n";
    if (text_columns(source) <= 81)
        h += source;
    else  // a long file name on a line of its own
        h += "page: filter " + json_string(filter_name(request.choice.filter)) +
             ", the file named\n" + cp437_to_utf8(request.choice.file) + "\n";
    h += "attribute " + std::to_string(page_attribute) + ": " + attribute_words(page_attribute) +
         "\nlimit: " + optional_number(request.limit, "none") +
         "; break at checkpoint: " + optional_number(request.break_at, "none") +
         "\nthe page at the start, 80 cells a line from cell 0:\n";
    for (int cell = 0; cell < request.count; ++cell) {
        h += cp437_glyph(page[2 * static_cast<std::size_t>(cell)]);
        if (cell % 80 == 79 || cell + 1 == request.count) h += '\n';
    }
    return h + "then one line per operation, numbered from 1:\n";
}

void write_header(const trace_request& request, const page_image& page, output_file& out) {
    const algorithm_row& row = *request.row;
    std::string h;
    if (request.format == trace_format::json_lines) {
        h = "{\"trace\":\"ravelbox-lab\",\"version\":1,\"routine\":" + json_string(row.name) +
            ",\"code_name\":" + json_string(row.code_name) +
            ",\"source\":" + json_string(source_text(request.choice)) +
            ",\"filter\":" + json_string(filter_name(request.choice.filter)) +
            ",\"shape\":" + json_string(request.choice.shape->name) + ",\"seed\":" +
            (request.choice.shape->seeded ? std::to_string(request.choice.seed) : "null") +
            ",\"count\":" + std::to_string(request.count) +
            ",\"attribute\":" + std::to_string(page_attribute) + ",\"start\":\"" +
            page_hex(page.data(), request.count) +
            "\",\"limit\":" + optional_number(request.limit, "null") +
            ",\"break_at\":" + optional_number(request.break_at, "null") + "}\n";
    } else if (request.format == trace_format::text) {
        h = text_header(request, page);
    } else {
        h = "# ravelbox-lab trace: routine " + json_string(row.name) + " (" + row.code_name +
            "), source " + json_string(source_text(request.choice)) + ", filter " +
            json_string(filter_name(request.choice.filter)) + ", shape " +
            request.choice.shape->name + ", count " + std::to_string(request.count) +
            ", attribute " + std::to_string(page_attribute) + ", limit " +
            optional_number(request.limit, "none") + ", break at " +
            optional_number(request.break_at, "none") + ", start " +
            page_hex(page.data(), request.count) +
            "\nn,op,cell,value,cell_b,value_b,relation,result,checkpoint\n";
    }
    out.write(h);
}

}  // namespace

long long least_trace_bytes(trace_format format, long long events) {
    // The shortest line of each format: a checkpoint or a read numbered 1.
    switch (format) {
        case trace_format::json_lines:
            return events * 30;
        case trace_format::csv:
            return events * 15;
        case trace_format::text:
            return events * 14;
    }
    return 0;
}

long long write_trace(const trace_request& request, const page_image& page, output_file& out,
                      long long total) {
    write_header(request, page, out);
    page_image bytes = page;
    trace_sink sink(request, bytes.data(), out, total);
    run_recorder<trace_sink> recorder(sink);
    run_observed(*request.row, observed_view{bytes.data(), &recorder},
                 static_cast<std::int16_t>(request.count), 0);
    return sink.events;
}

}  // namespace ravelbox::lab
