#include "runner/perform_sort.h"

#include <cstdio>
#include <cstring>

#include "page/page_sources.h"
#include "pc/devices/display_doorbell.h"
#include "pc/services/console.h"
#include "pc/services/screen_lib.h"
#include "sorts/algorithm_table.h"
#include "sorts/tick_break.h"
#include "ui/status_line.h"
#include "ui/text_screen.h"

namespace ravelbox {

namespace {

constexpr std::uint8_t reading_attribute = 0x0B;  // light cyan on black

// Large enough for the reading line (30 characters and a name of up to 79)
// and for the longest result text.
constexpr std::size_t run_text_size = 120;

void fill_page(page_input input_source, const char* file_name, text_filter filter, page_ref page,
               std::uint8_t attribute, char* text) {
    switch (input_source) {
        case page_input::random_chars:
            fill_random(page, static_cast<std::uint16_t>(page_cells), filter, attribute);
            break;
        case page_input::file:
            // The line stays on row 24 while the file is read.
            std::snprintf(text, run_text_size, "Reading from %s into video RAM.", file_name);
            put_text(fit_to_width(text), 24, 0, reading_attribute);
            fill_from_file(page, static_cast<std::uint16_t>(page_cells), file_name, filter,
                           attribute);
            break;
        case page_input::keyboard:  // the blanks of the cleared screen
            break;
    }
}

}  // namespace

void reset_before_pass() {
    clear_screen();
    set_cursor_visible(cursor_mode::hidden);
    break_flag.store(0, std::memory_order_relaxed);
}

std::uint16_t run_tenths(std::uint32_t ticks) {
    // The product wraps as the 32-bit machine word does; the divisions are
    // signed and drop the remainder, as on the PC.
    const auto product = static_cast<std::int32_t>(ticks * 10000u);
    const std::int32_t tenths = product / 182 / 100;
    return static_cast<std::uint16_t>(tenths);
}

void perform_sort(page_input input_source, std::int8_t algorithm, std::int16_t slow,
                  const char* file_name, text_filter filter, page_ref page,
                  std::uint8_t attribute) {
    if (algorithm < 0 || algorithm >= algorithm_count) return;
    const char* name = algorithm_table[algorithm].name;
    char text[run_text_size] = "";

    clear_screen();
    fill_page(input_source, file_name, filter, page, attribute, text);
    show_status(slow, file_name, filter, input_source, name, ": ENTER to start");
    wait_any_key();  // any key starts the run, an extended one whole
    clear_row(24, 0);

    std::uint32_t ticks = 0;
    {
        screen_watch watch;  // the routine writes the page without ringing
        if (slow == 0) tick_counter.store(0, std::memory_order_relaxed);
        algorithm_table[algorithm].routine(page, page_cells, slow);
        ticks = tick_counter.load(std::memory_order_relaxed);
    }
    const bool broken = break_flag.load(std::memory_order_relaxed) != 0;

    if (slow == 0 && !broken) {
        const std::uint16_t t = run_tenths(ticks);
        std::snprintf(text, sizeof text, "; %d.%d sec", t / 10, t % 10);
    } else if (broken) {
        std::snprintf(text, sizeof text, " -- BREAK");
    } else {
        text[0] = '\0';  // a slowed run that finished shows no time
    }
    std::strncat(text, "; ENTER to continue", sizeof text - std::strlen(text) - 1);
    show_status(slow, file_name, filter, input_source, name, text);
    wait_any_key();  // any key returns to the menus
}

}  // namespace ravelbox
