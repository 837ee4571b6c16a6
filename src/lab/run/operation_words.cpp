#include "lab/run/operation_words.h"

#include "lab/formats/json_text.h"
#include "lab/run/counting.h"
#include "page/page_choices.h"
#include "terminal/cp437.h"

namespace ravelbox::lab {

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
    return "?";
}

namespace {

using shape = trace_shape;
using event = trace_event;

// A relation as the text says it holds, or does not.
struct relation_words {
    relation how;
    const char* holds;
    const char* fails;
};

const relation_words relation_word_table[] = {
    {relation::less,          "less",             "not less"   },
    {relation::greater,       "greater",          "not greater"},
    {relation::less_equal,    "less or equal",    "greater"    },
    {relation::greater_equal, "greater or equal", "less"       },
    {relation::equal,         "equal",            "not equal"  },
    {relation::not_equal,     "not equal",        "equal"      },
};

const char* relation_said(relation how, bool result) {
    for (const relation_words& w : relation_word_table)
        if (w.how == how) return result ? w.holds : w.fails;
    return "?";
}

// "'A' (65)", and the key where it is not the character's code: a character
// key of 128 to 255 is below 0, a cell key holds the attribute too.
void append_character(std::string& out, long long code, long long key) {
    out += '\'';
    out += cp437_glyph(static_cast<std::uint8_t>(code));
    out += "' (";
    append_number(out, code);
    if (key != code) {
        out += ", key ";
        append_number(out, key);
    }
    out += ')';
}

// A whole cell as the views say it: "'A' yellow on blue".
void append_coloured(std::string& out, std::uint8_t character, std::uint8_t attribute) {
    out += '\'';
    out += cp437_glyph(character);
    out += "' ";
    out += attribute_words(attribute);
}

// How an operation is said: as the trace says it (no page), or as the views
// do, with the page after it and every whole cell in its colours.
struct phrasing {
    const std::uint8_t* page = nullptr;
    bool cell_keys = false;
};

void append_operand(std::string& out, int cell, long long key, const phrasing& how) {
    if (cell == held_aside) {
        out += "the character held aside ";
    } else {
        out += "cell ";
        append_number(out, cell);
        out += ' ';
    }
    if (how.page != nullptr && how.cell_keys)
        append_coloured(out, static_cast<std::uint8_t>(key & 0xFF),
                        static_cast<std::uint8_t>(key >> 8 & 0xFF));
    else
        append_character(out, key & 0xFF, key);
}

std::string operation_said(const trace_event& e, const phrasing& how);

}  // namespace

std::string attribute_words(std::uint8_t attribute) {
    // The colour menus' names: the text is the low nibble, the background
    // the next three bits, and bit 7 blinks.
    std::string words = std::string(colour_table[attribute & 0x0F].name) + " on " +
                        colour_table[attribute >> 4 & 7].name;
    return attribute & 0x80 ? words + ", blinking" : words;
}

trace_event event_of(const operation& op, const std::uint8_t* page, long long checkpoint) {
    switch (op.kind) {
        case op_kind::read:
            return {"read", shape::cell, op.cell, op.value};
        case op_kind::read_cell:
            return {"read_cell", shape::cell_and_attribute, op.cell, op.value, held_aside,
                    op.value_b};
        case op_kind::compare:
            return {"compare", shape::comparison, op.cell, op.value,
                    op.cell_b, op.value_b,        op.how,  op.result};
        case op_kind::store:
            return {"store", shape::cell, op.cell, op.value};
        case op_kind::exchange:
        case op_kind::exchange_cells:
            return {op.kind == op_kind::exchange ? "exchange" : "exchange_cells",
                    shape::pair,
                    op.cell,
                    page[2 * op.cell],
                    op.cell_b,
                    page[2 * op.cell_b]};
        default:
            break;
    }
    event e{"checkpoint", shape::checkpoint};
    e.checkpoint = checkpoint;
    return e;
}

std::string text_line(long long n, const trace_event& e) {
    std::string out;
    append_number(out, n);
    return out + ' ' + operation_said(e, {}) + "\n";
}

std::string view_words(const trace_event& e, const std::uint8_t* page, bool cell_keys) {
    return operation_said(e, {page, cell_keys});
}

namespace {

std::string operation_said(const trace_event& e, const phrasing& how) {
    const std::uint8_t* page = how.page;
    std::string out;
    switch (e.kind) {
        case shape::cell:
            if (std::string(e.op) == "store") {
                out += "store ";
                append_character(out, e.value, e.value);
                out += " into cell ";
                append_number(out, e.cell);
            } else {
                out += "read cell ";
                append_number(out, e.cell);
                out += ' ';
                append_character(out, e.value, e.value);
            }
            break;
        case shape::cell_and_attribute:
            out += "read whole cell ";
            append_number(out, e.cell);
            if (page != nullptr) {
                out += ": ";
                append_coloured(out, static_cast<std::uint8_t>(e.value),
                                static_cast<std::uint8_t>(e.value_b));
                break;
            }
            out += ' ';
            append_character(out, e.value, e.value);
            out += ", attribute ";
            append_number(out, e.value_b);
            break;
        case shape::comparison:
            out += "compare ";
            append_operand(out, e.cell, e.value, how);
            out += " with ";
            append_operand(out, e.cell_b, e.value_b, how);
            out += ": ";
            out += relation_said(e.how, e.result);
            break;
        case shape::pair:
            out +=
                std::string(e.op) == "exchange_cells" ? "exchange whole cells " : "exchange cells ";
            append_number(out, e.cell);
            out += " and ";
            append_number(out, e.cell_b);
            out += ", now ";
            if (page != nullptr && std::string(e.op) == "exchange_cells") {
                append_coloured(out, page[2 * e.cell], page[2 * e.cell + 1]);
                out += " and ";
                append_coloured(out, page[2 * e.cell_b], page[2 * e.cell_b + 1]);
                break;
            }
            append_character(out, e.value, e.value);
            out += " and ";
            append_character(out, e.value_b, e.value_b);
            break;
        case shape::checkpoint:
            out += "checkpoint ";
            append_number(out, e.checkpoint);
            break;
    }
    return out;
}

}  // namespace

}  // namespace ravelbox::lab
