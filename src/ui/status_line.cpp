/*
 * Builds the settings sentence piece by piece in a local buffer and writes it on row 24. The
 * pieces are appended at the current end, so the order of the calls is the order on the screen.
 * The cut to the width comes last and drops the front, which keeps the caller's text in view at
 * the cost of the algorithm name.
 */
#include "ui/status_line.h"

#include <cstdio>
#include <cstring>

#include "page/page_choices.h"
#include "ui/text_screen.h"

namespace ravelbox {

namespace {

// Appends with the buffer's bound, so no caller's text can run past it.
void append(char* buf, std::size_t size, const char* text) {
    std::size_t used = std::strlen(buf);
    if (used + 1 >= size) return;
    std::snprintf(buf + used, size - used, "%s", text);
}

}  // namespace

char* fit_to_width(char* text) {
    std::size_t length = std::strlen(text);
    if (length >= 80) {
        // With 100 characters the copy starts at index 21. Source and target overlap for lengths
        // below 159, hence memmove.
        std::memmove(text, text + length - 79, 80);  // the last 79 and the zero
        std::memcpy(text, "...", 3);
    }
    return text;
}

void show_status(std::int16_t slow, const char* file_name, text_filter filter,
                 page_input input_source, const char* algorithm_name, const char* text) {
    char status[status_text_size] = "";
    std::snprintf(status, sizeof status, "%s; ", algorithm_name);
    switch (input_source) {
        case page_input::random_chars:
            append(status, sizeof status, "random chars");
            break;
        case page_input::file:
            append(status, sizeof status, "input file ");
            append(status, sizeof status, file_name);
            break;
        case page_input::keyboard:
            append(status, sizeof status, "keyboard input");
            break;
        default:
            break;
    }
    const int f = static_cast<int>(filter);
    if (f >= 0 && f < filter_count) append(status, sizeof status, filter_table[f].status_suffix);
    // Turns the factor back into the label the user picked: factor 16 shows as 32, and factor 0
    // adds nothing.
    const slow_motion_row* slowed = slow_motion_of_factor(slow);
    if (slow != 0 && slowed != nullptr) {
        append(status, sizeof status, "; slowed by ");
        append(status, sizeof status, slowed->label);
    }
    append(status, sizeof status, text);
    put_text(fit_to_width(status), 24, 0, 0x0E);
}

}  // namespace ravelbox
