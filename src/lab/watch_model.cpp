#include "lab/watch_model.h"

#include <algorithm>
#include <cstdio>

#include "lab/watch_layout.h"
#include "pc/cp437.h"
#include "pc/utf8.h"
#include "terminal/display_device.h"

namespace ravelbox::lab {

// clang-format off
const watch_key_row watch_keys[] = {
    {' ',                       watch_action::play_pause,      "Space  pause, play on"},
    {extended_key(scan::right), watch_action::checkpoint_on,   "Right  one checkpoint on"},
    {extended_key(scan::left),  watch_action::checkpoint_back, "Left   one checkpoint back"},
    {'.',                       watch_action::operation_on,    ".      one operation on"},
    {',',                       watch_action::operation_back,  ",      one operation back"},
    {'+',                       watch_action::faster,          "+      twice as fast"},
    {'=',                       watch_action::faster,          nullptr},
    {'-',                       watch_action::slower,          "-      half as fast"},
    {extended_key(scan::home),  watch_action::home,            "Home   the start"},
    {extended_key(scan::end),   watch_action::end,             "End    the finished pages"},
    {extended_key(scan::page_up),   watch_action::tenth_back,  "PgUp   a tenth of the longest run back"},
    {extended_key(scan::page_down), watch_action::tenth_on,    "PgDn   a tenth of the longest run on"},
    {'\t',                      watch_action::focus,           "Tab    the next panel"},
    {'?',                       watch_action::keys,            "?      these keys"},
    {'q',                       watch_action::quit,            "q Esc Ctrl-C  leave"},
    {0x1B,                      watch_action::quit,            nullptr},
};
// clang-format on

const watch_key_row* find_watch_key(key_word key) {
    for (const watch_key_row& k : watch_keys)
        if (k.key == key) return &k;
    return nullptr;
}

namespace {

constexpr std::uint8_t title_attribute = 0x1F;     // bright white on blue
constexpr std::uint8_t focus_attribute = 0x1E;     // yellow on blue
constexpr std::uint8_t counts_attribute = 0x07;    // light gray on black
constexpr std::uint8_t words_attribute = 0x0E;     // yellow on black
constexpr std::uint8_t help_attribute = 0x70;      // black on light gray
constexpr std::uint8_t compared_attribute = 0x2F;  // bright white on green
constexpr std::uint8_t stored_attribute = 0x4F;    // bright white on red
constexpr std::uint8_t keys_attribute = 0x1F;

// Text into the grid from `column` on, cut at `end`; UTF-8 as code page 437.
int put_text(cell_grid& grid, int row, int column, int end, const std::string& text,
             std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size() && column < end;) {
        const utf8_read read = read_utf8(text, i);
        i += read.length == 0 ? 1 : read.length;
        if (read.length == 0) continue;
        const int c = cp437_byte_of(read.code_point);
        grid.at(row, column++) = {static_cast<std::uint8_t>(c < 0 ? '?' : c), attribute};
    }
    return column;
}

void fill_row(cell_grid& grid, int row, int column, int end, std::uint8_t attribute) {
    for (int c = column; c < end; ++c) grid.at(row, c) = {' ', attribute};
}

std::string clock_text(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

std::string place_text(int place) {
    const char* ends[] = {"th", "st", "nd", "rd"};
    const int last = place % 10;
    const bool teen = place % 100 >= 11 && place % 100 <= 13;
    return std::to_string(place) + (last <= 3 && !teen ? ends[last] : "th");
}

std::string speed_text(int speed) {
    return speed >= 0 ? "x" + std::to_string(1 << speed) : "x1/" + std::to_string(1 << -speed);
}

std::string stack_text(int stack) {
    return stack < 0 ? "-" : std::to_string(stack);
}

}  // namespace

watch_model::watch_model(const watch_request& request, const page_image& page) : request_(request) {
    for (const algorithm_row* row : request.routines) {
        panel p;
        p.run = std::make_unique<held_run>(*row, page);
        longest_ = std::max(longest_, p.run->operations());
        panels_.push_back(std::move(p));
    }
    // The places at this pace: the shorter run finishes first; a tie shares a place.
    for (panel& p : panels_) {
        const long long mine = units_at(p, p.run->operations());
        p.place = 1;
        for (const panel& q : panels_)
            if (units_at(q, q.run->operations()) < mine) ++p.place;
    }
}

long long watch_model::units_at(const panel& p, long long position) const {
    return request_.pace == watch_pace::program ? p.run->checkpoints_at(position) : position;
}

long long watch_model::time_ms(int k) const {
    return units_at(panels_[k], panels_[k].position) * request_.slow->factor;
}

// A program's run shows checkpoint k for the k-th pause; the start for the
// first, and the finished page once the pauses are over.
long long watch_model::position_at(const panel& p, double ms) const {
    const auto units = static_cast<long long>(ms / request_.slow->factor);
    if (request_.pace == watch_pace::operations) return std::min(units, p.run->operations());
    if (units > p.run->checkpoints()) return p.run->operations();
    return p.run->checkpoint_operation(units);
}

void watch_model::move_to(panel& p, long long position) {
    p.position = std::clamp(position, 0LL, p.run->operations());
    p.clock_ms = static_cast<double>(units_at(p, p.position) * request_.slow->factor);
}

bool watch_model::all_done() const {
    return std::all_of(panels_.begin(), panels_.end(),
                       [](const panel& p) { return p.position == p.run->operations(); });
}

void watch_model::advance(std::chrono::nanoseconds real) {
    if (!playing_) return;
    const double ms = std::chrono::duration<double, std::milli>(real).count() *
                      (speed_ >= 0 ? double(1 << speed_) : 1.0 / double(1 << -speed_));
    for (panel& p : panels_) {
        p.clock_ms += ms;
        p.position = std::max(p.position, position_at(p, p.clock_ms));
    }
}

bool watch_model::act(watch_action action) {
    const long long tenth = std::max(longest_ / 10, 1LL);
    // A step pauses: what it shows stays to be looked at.
    const auto each = [this](auto where) {
        playing_ = false;
        for (panel& p : panels_) move_to(p, where(p));
    };
    switch (action) {
        case watch_action::play_pause:
            playing_ = !playing_;
            if (playing_ && all_done())
                for (panel& p : panels_) move_to(p, 0);
            break;
        case watch_action::checkpoint_on:
            each([](panel& p) { return p.run->next_checkpoint(p.position); });
            break;
        case watch_action::checkpoint_back:
            each([](panel& p) { return p.run->previous_checkpoint(p.position); });
            break;
        case watch_action::operation_on:
            each([](panel& p) { return p.position + 1; });
            break;
        case watch_action::operation_back:
            each([](panel& p) { return p.position - 1; });
            break;
        case watch_action::faster:
            speed_ = std::min(speed_ + 1, fastest_speed);
            break;
        case watch_action::slower:
            speed_ = std::max(speed_ - 1, slowest_speed);
            break;
        case watch_action::home:
            each([](panel&) { return 0LL; });
            break;
        case watch_action::end:
            each([](panel& p) { return p.run->operations(); });
            break;
        case watch_action::tenth_back:
            each([tenth](panel& p) { return p.position - tenth; });
            break;
        case watch_action::tenth_on:
            each([tenth](panel& p) { return p.position + tenth; });
            break;
        case watch_action::focus:
            focus_ = (focus_ + 1) % panels();
            break;
        case watch_action::keys:
            keys_shown_ = !keys_shown_;
            break;
        case watch_action::quit:
            return false;
    }
    return true;
}

void watch_model::draw_panel(cell_grid& grid, int k, int row, int column, bool focused,
                             bool one_of_several) const {
    const panel& p = panels_[k];
    const int end = column + panel_columns;
    run_state state;
    p.run->state_at(p.position, state);

    const std::uint8_t title = focused ? focus_attribute : title_attribute;
    fill_row(grid, row, column, end, title);
    std::string name = std::string(p.run->row().name) + ", " + source_text(request_.choice);
    if (request_.choice.filter != text_filter::none)
        name += ", " + std::string(filter_name(request_.choice.filter));
    if (one_of_several)
        name += " (" + std::to_string(k + 1) + " of " + std::to_string(panels()) + ")";
    put_text(grid, row, column + 1, end, name, title);
    std::string right = clock_text(time_ms(k));
    if (state.done)
        right = (state.counts.in_order ? "in order, " : "not in order, ") + place_text(p.place) +
                "  " + right;
    put_text(grid, row, end - 1 - static_cast<int>(right.size()), end, right, title);

    const run_highlights h = p.run->highlights(p.position);
    for (int cell = 0; cell < page_cells; ++cell) {
        text_cell c{state.page[2 * cell], state.page[2 * cell + 1]};
        if (cell == h.stored[0] || cell == h.stored[1]) c.attribute = stored_attribute;
        if (cell == h.compared[0] || cell == h.compared[1]) c.attribute = compared_attribute;
        grid.at(row + 1 + cell / panel_columns, column + cell % panel_columns) = c;
    }

    const run_counts& n = state.counts;
    const std::string counts =
        "cmp " + std::to_string(n.comparisons) + " reads " + std::to_string(n.reads) + " stores " +
        std::to_string(n.stores) + " exch " + std::to_string(n.exchanges) + " ck " +
        std::to_string(n.checkpoints) + "/" + std::to_string(p.run->checkpoints()) + " stack " +
        stack_text(n.stack);
    fill_row(grid, row + 25, column, end, counts_attribute);
    put_text(grid, row + 25, column, end, counts, counts_attribute);
    fill_row(grid, row + 26, column, end, words_attribute);
    if (!playing_ && focused)
        put_text(grid, row + 26, column, end, p.run->operation_words(state), words_attribute);
}

// Within 80 columns, legend included, at any speed.
void watch_model::draw_help(cell_grid& grid, int row) const {
    fill_row(grid, row, 0, grid.columns, help_attribute);
    const std::string text = std::string(playing_ ? "playing " : "paused ") + speed_text(speed_) +
                             "  Space \x1b\x1a ,. +- Home End PgUp PgDn Tab ? q ";
    int column = 0;
    for (char c : text)
        if (column < grid.columns)
            grid.at(row, column++) = {static_cast<std::uint8_t>(c), help_attribute};
    column = put_text(grid, row, column + 1, grid.columns, " compared ", compared_attribute);
    put_text(grid, row, column + 1, grid.columns, " stored ", stored_attribute);
}

// The keys and what they do, in a box over the panels.
void watch_model::draw_keys(cell_grid& grid) const {
    constexpr int width = 44;
    int row = 1;
    const int column = std::max(0, (grid.columns - width) / 2);
    const int end = std::min(grid.columns, column + width);
    for (const watch_key_row& k : watch_keys) {
        if (k.help == nullptr || row >= grid.rows - 1) continue;
        fill_row(grid, row, column, end, keys_attribute);
        put_text(grid, row++, column + 2, end, k.help, keys_attribute);
    }
    if (row < grid.rows - 1) {
        fill_row(grid, row, column, end, keys_attribute);
        put_text(grid, row, column + 2, end, "x1: the program's pace at --slow", keys_attribute);
    }
}

void watch_model::draw(cell_grid& grid) const {
    std::fill(grid.cells.begin(), grid.cells.end(), text_cell{' ', 0x00});
    const watch_layout layout = lay_out(grid.columns, grid.rows, panels());
    if (layout.too_small) {
        const std::vector<std::string> lines =
            small_terminal_notice(grid.columns, grid.rows, layout.need_columns, layout.need_rows);
        for (int i = 0; i < static_cast<int>(lines.size()) && i < grid.rows; ++i)
            put_text(grid, i, 0, grid.columns, lines[static_cast<std::size_t>(i)], 0x07);
        return;
    }
    for (int k = 0; k < static_cast<int>(layout.places.size()); ++k) {
        const int shown = layout.one_at_a_time ? focus_ : k;
        draw_panel(grid, shown, layout.places[k].row, layout.places[k].column, shown == focus_,
                   layout.one_at_a_time);
    }
    draw_help(grid, layout.help_row);
    if (keys_shown_) draw_keys(grid);
}

}  // namespace ravelbox::lab
