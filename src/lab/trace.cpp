#include "lab/trace.h"

#include "lab/json_text.h"
#include "lab/progress.h"
#include "sorts/observed_view.h"

namespace ravelbox::lab {

namespace {

const char* relation_text(relation r) {
    switch (r) {
        case relation::less:
            return "<";
        case relation::greater:
            return ">";
        case relation::less_equal:
            return "<=";
        case relation::greater_equal:
            return ">=";
        case relation::equal:
            return "==";
        case relation::not_equal:
            return "!=";
    }
    // For a value outside the enumeration. The switch has no default, so a compiler that checks
    // switches can point out a relation that was added without a text.
    return "?";
}

// One event as the CSV's columns; its shape says which of them JSON names.
enum class shape { cell, cell_and_attribute, pair, comparison, checkpoint };

struct event {
    const char* op;
    shape kind;
    int cell = held_aside;
    long long value = 0;
    int cell_b = held_aside;
    long long value_b = 0;
    const char* relation = nullptr;
    bool result = false;
    long long checkpoint = 0;
};

class tracing_observer final : public page_observer {
  public:
    tracing_observer(const trace_request& request, const std::uint8_t* bytes, output_file& out,
                     long long total)
        : request_(request), bytes_(bytes), out_(out), total_(total), progress_("trace") {}

    // Lines written after the header. emit raises it before formatting, so the first line is
    // number 1.
    long long events = 0;

    void read(int cell, std::uint8_t c) override { emit({"read", shape::cell, cell, c}); }
    void read_cell(int cell, std::uint8_t c, std::uint8_t attribute) override {
        emit({"read_cell", shape::cell_and_attribute, cell, c, held_aside, attribute});
    }
    void compared(compared_key a, relation r, compared_key b, bool result) override {
        emit(
            {"compare", shape::comparison, a.cell, a.key, b.cell, b.key, relation_text(r), result});
    }
    void stored(int cell, std::uint8_t c) override { emit({"store", shape::cell, cell, c}); }
    // The characters the two cells hold after the exchange.
    void exchanged(int a, int b, bool whole_cells) override {
        emit({whole_cells ? "exchange_cells" : "exchange", shape::pair, a, bytes_[2 * a], b,
              bytes_[2 * b]});
    }
    std::uint16_t checkpoint() override {
        ++checkpoints_;
        event e{"checkpoint", shape::checkpoint};
        e.checkpoint = checkpoints_;
        emit(e);
        const bool broken = request_.break_at != 0 && checkpoints_ >= request_.break_at;
        // Past the limit nothing more is written, and the run may as well end.
        return broken || full() ? 1 : 0;
    }
    void range_opened() override {}
    void range_closed() override {}
    void ranges_pending(int) override {}

  private:
    // A limit of 0 means none. With a limit of 100, events 1 to 100 are written and the next one
    // finds the trace full.
    bool full() const { return request_.limit != 0 && events >= request_.limit; }

    void emit(const event& e) {
        if (full()) return;
        ++events;
        line_.clear();
        if (request_.format == trace_format::json_lines)
            json_line(e);
        else
            csv_line(e);
        out_.write(line_);
        if ((events & 0xFFFF) == 0 && total_ > 0)
            progress_.update(static_cast<double>(events) / static_cast<double>(total_));
    }

    // The character held aside is null here, where CSV leaves the field empty.
    void json_cell(int cell) {
        if (cell == held_aside)
            line_ += "null";
        else
            append_number(line_, cell);
    }
    // name brings the comma, the key and the opening bracket with it; only the closing bracket is
    // added here.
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
                    line_ += e.relation;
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
            line_ += e.relation;
            line_ += e.result ? ",true" : ",false";
        } else {
            line_ += ',';
        }
        line_ += ',';
        if (e.kind == shape::checkpoint) append_number(line_, e.checkpoint);
        line_ += '\n';
    }

    const trace_request& request_;
    // The page as the routine is changing it, not the page at the start.
    const std::uint8_t* bytes_;
    output_file& out_;
    // The events expected of the run, used for the progress line alone.
    long long total_;
    long long checkpoints_ = 0;
    std::string line_;
    // Its destructor wipes the line when the observer goes out of scope at the end of write_trace.
    progress_line progress_;
};

// Zero means not set, for the limit and for the break alike. The caller picks the word for it:
// null in JSON, none in the other formats.
std::string optional_number(long long n, const char* none) {
    return n == 0 ? none : std::to_string(n);
}

void write_header(const trace_request& request, const page_image& page, output_file& out) {
    const algorithm_row& row = *request.row;
    std::string h;
    if (request.format == trace_format::json_lines) {
        h = "{\"trace\":\"ravelbox-lab\",\"version\":1,\"routine\":" + json_string(row.name) +
            ",\"code_name\":" + json_string(row.code_name) +
            ",\"source\":" + json_string(source_text(request.choice)) +
            ",\"filter\":" + json_string(filter_name(request.choice.filter)) +
            ",\"count\":" + std::to_string(request.count) +
            ",\"attribute\":" + std::to_string(page_attribute) + ",\"start\":\"" +
            page_hex(page.data(), request.count) +
            "\",\"limit\":" + optional_number(request.limit, "null") +
            ",\"break_at\":" + optional_number(request.break_at, "null") + "}\n";
    } else {
        h = "# ravelbox-lab trace: routine " + json_string(row.name) + " (" + row.code_name +
            "), source " + json_string(source_text(request.choice)) + ", filter " +
            json_string(filter_name(request.choice.filter)) + ", count " +
            std::to_string(request.count) + ", attribute " + std::to_string(page_attribute) +
            ", limit " + optional_number(request.limit, "none") + ", break at " +
            optional_number(request.break_at, "none") + ", start " +
            page_hex(page.data(), request.count) +
            "\nn,op,cell,value,cell_b,value_b,relation,result,checkpoint\n";
    }
    out.write(h);
}

}  // namespace

// Returns the number of events written, which the limit or a break can keep below total.
long long write_trace(const trace_request& request, const page_image& page, output_file& out,
                      long long total) {
    write_header(request, page, out);
    // The routine sorts this copy, so the caller's page keeps its starting order. The view and the
    // observer share these bytes, which is how an exchange can show the new characters.
    page_image bytes = page;
    tracing_observer observer(request, bytes.data(), out, total);
    // The count is passed as a 16-bit number, so it must not be above 32767.
    request.row->observed(observed_view{bytes.data(), &observer},
                          static_cast<std::int16_t>(request.count), 0);
    return observer.events;
}

}  // namespace ravelbox::lab
