// An operation in words, as the trace and the views say it: its fields by
// the shape of the operation, and the text trace's line for it.
#pragma once

#include <cstdint>
#include <string>

#include "sorts/observed_view.h"

namespace ravelbox::lab {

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

// The same words, without the number and the line end, as the views say
// them: given the page after the operation, a whole cell read or exchanged
// is said as its character and colours ("read whole cell 12: 'A' yellow on
// blue"), and so is each key compared where `cell_keys` (a routine that
// orders by the whole cell), instead of the number the key makes.
std::string view_words(const trace_event& e, const std::uint8_t* page, bool cell_keys);

// A page attribute in the colour menu's words: "black on white".
std::string attribute_words(std::uint8_t attribute);

// A relation as the JSON and CSV traces write it: "<", ">=", ...
const char* relation_text(relation r);

}  // namespace ravelbox::lab
