#include "lab/view/watch_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lab/run/routine_notes.h"
#include "lab/run/routine_source.h"
#include "lab/view/watch_layout.h"
#include "pc/cp437.h"
#include "pc/utf8.h"
#include "terminal/size_notice.h"

namespace ravelbox::lab {

// clang-format off
const pace_row pace_table[3] = {
    {watch_pace::program,     "program",     "checkpoints"},
    {watch_pace::operations,  "operations",  "operations" },
    {watch_pace::comparisons, "comparisons", "comparisons"},
};

const watch_key_row watch_keys[21] = {
    {' ',                           " ",          watch_action::play_pause,      "play_pause",      "Space  pause, play on; at the end, replay"},
    {extended_key(scan::right),     "ArrowRight", watch_action::checkpoint_on,   "checkpoint_on",   "Right  the next checkpoint"},
    {extended_key(scan::left),      "ArrowLeft",  watch_action::checkpoint_back, "checkpoint_back", "Left   the checkpoint before"},
    {'.',                           ".",          watch_action::operation_on,    "operation_on",    ".      one operation on"},
    {',',                           ",",          watch_action::operation_back,  "operation_back",  ",      one operation back"},
    {'+',                           "+",          watch_action::faster,          "faster",          "+      twice as fast"},
    {'=',                           "=",          watch_action::faster,          "faster",          nullptr},
    {'-',                           "-",          watch_action::slower,          "slower",          "-      half as fast"},
    {extended_key(scan::home),      "Home",       watch_action::home,            "home",            "Home   the start"},
    {extended_key(scan::end),       "End",        watch_action::end,             "end",             "End    the end of the race"},
    {extended_key(scan::page_up),   "PageUp",     watch_action::tenth_back,      "tenth_back",      "PgUp   a tenth of the race back"},
    {extended_key(scan::page_down), "PageDown",   watch_action::tenth_on,        "tenth_on",        "PgDn   a tenth of the race on"},
    {'\t',                          "Tab",        watch_action::focus,           "focus",           "Tab    the next panel"},
    {'?',                           "?",          watch_action::keys,            "keys",            "?      these keys"},
    {'p',                           "p",          watch_action::predict,         "predict",         "p      predict the next move; again: stop; Left Right: the cursor"},
    {extended_key(scan::up),        "ArrowUp",    watch_action::cursor_up,       "cursor_up",       "Up     predict: the cursor a row up"},
    {extended_key(scan::down),      "ArrowDown",  watch_action::cursor_down,     "cursor_down",     "Down   predict: the cursor a row down"},
    {'\r',                          "Enter",      watch_action::pick,            "pick",            "Enter  predict: pick the cell at the cursor"},
    {'c',                           "c",          watch_action::code,            "code",            "c      the routine's code, its line lit"},
    {'q',                           nullptr,      watch_action::quit,            "quit",            "q Esc Ctrl-C  leave"},
    {0x1B,                          nullptr,      watch_action::quit,            "quit",            nullptr},
};

const predict_key_row predict_keys[2] = {
    {watch_action::checkpoint_on,   watch_action::cursor_right, "cursor_right", nullptr},
    {watch_action::checkpoint_back, watch_action::cursor_left,  "cursor_left",  nullptr},
};

const count_label_row count_labels[6] = {
    {"comparisons", "cmp",    "c",  "compared"   },
    {"reads",       "reads",  "r",  "reads"      },
    {"stores",      "stores", "s",  "stores"     },
    {"exchanges",   "exch",   "x",  "exchanges"  },
    {"checkpoints", "ck",     "k",  "checkpoints"},
    {"stack",       "stack",  "st", "stack"      },
};
// clang-format on

const char* const status_words[3] = {"playing", "paused", "finished"};
const char* const ordinal_words[4] = {"1st", "2nd", "3rd", "4th"};

const pace_row& pace_of(watch_pace pace) {
    return pace_table[static_cast<int>(pace)];
}

int unit_ms(const slow_motion_row& slow) {
    return std::max<int>(slow.factor, 1);
}

double speed_factor(int speed) {
    return speed >= 0 ? double(1 << speed) : 1.0 / double(1 << -speed);
}

std::string pace_help(watch_pace pace, const slow_motion_row& slow) {
    return std::string("pace ") + pace_of(pace).name + ": " + pace_of(pace).unit + ", each " +
           std::to_string(unit_ms(slow)) + " ms at x1";
}

const watch_key_row* find_watch_key(key_word key) {
    for (const watch_key_row& k : watch_keys)
        if (k.key == key) return &k;
    return nullptr;
}

std::vector<cell_mark> marks_of(const run_highlights& h) {
    std::vector<cell_mark> marks;
    const auto add = [&marks](int cell, mark_kind kind) {
        if (cell < 0) return;
        for (const cell_mark& m : marks)
            if (m.cell == cell) return;
        marks.push_back({cell, kind});
    };
    for (int cell : h.compared) add(cell, mark_kind::compared);
    for (int cell : h.stored) add(cell, mark_kind::stored);
    return marks;
}

std::string speed_text(int speed) {
    return speed >= 0 ? "x" + std::to_string(1 << speed) : "x1/" + std::to_string(1 << -speed);
}

std::string clock_text(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

std::vector<int> places_of(const std::vector<long long>& units, const std::vector<bool>& keyed) {
    std::vector<int> places(units.size(), 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!keyed[i]) continue;
        places[i] = 1;
        for (std::size_t j = 0; j < units.size(); ++j)
            if (keyed[j] && units[j] < units[i]) ++places[i];
    }
    return places;
}

std::string result_text(bool keyed, bool in_order, int place, watch_pace pace) {
    if (!keyed || place < 1) return "-";
    return std::string(in_order ? "in order, " : "not in order, ") + ordinal_words[place - 1] +
           " by " + pace_of(pace).unit;
}

long long pace_units(const held_run& run, watch_pace pace) {
    switch (pace) {
        case watch_pace::program:
            return run.checkpoints();
        case watch_pace::comparisons:
            return run.comparisons();
        case watch_pace::operations:
            break;
    }
    return run.operations();
}

long long pace_unit_operation(const held_run& run, watch_pace pace, long long k) {
    switch (pace) {
        case watch_pace::program:
            return run.checkpoint_operation(k);
        case watch_pace::comparisons:
            return run.comparison_operation(k);
        case watch_pace::operations:
            break;
    }
    return std::clamp(k, 0LL, run.operations());
}

long long pace_units_at(const held_run& run, watch_pace pace, long long operation) {
    switch (pace) {
        case watch_pace::program:
            return run.checkpoints_at(operation);
        case watch_pace::comparisons:
            return run.comparisons_at(operation);
        case watch_pace::operations:
            break;
    }
    return std::clamp(operation, 0LL, run.operations());
}

// A run that counts none of the pace's units still takes one tick, so that
// its operations can be stepped through before it is over.
long long finish_tick(const held_run& run, watch_pace pace) {
    if (run.operations() == 0) return 0;
    return std::max(pace_units(run, pace), 1LL);
}

// Tick t shows the page at its t-th unit, and `sub` operations on within
// the span up to the next; the last span runs to the run's end, which the
// finish tick shows.
long long position_at(const held_run& run, watch_pace pace, race_clock clock) {
    const long long finish = finish_tick(run, pace);
    if (clock.tick >= finish) return run.operations();
    const long long here = pace_unit_operation(run, pace, clock.tick);
    const long long next = clock.tick + 1 >= finish
                               ? run.operations()
                               : pace_unit_operation(run, pace, clock.tick + 1);
    return std::min(here + clock.sub, std::max(here, next - 1));
}

race_clock clock_of(const held_run& run, watch_pace pace, long long operation) {
    const long long finish = finish_tick(run, pace);
    if (operation >= run.operations()) return {finish, 0};
    const long long tick = std::min(pace_units_at(run, pace, operation), finish - 1);
    return {tick, operation - pace_unit_operation(run, pace, tick)};
}

namespace {

constexpr std::uint8_t title_attribute = 0x1F;   // bright white on blue
constexpr std::uint8_t focus_attribute = 0x1E;   // yellow on blue
constexpr std::uint8_t counts_attribute = 0x07;  // light gray on black
constexpr std::uint8_t words_attribute = 0x0E;   // yellow on black
constexpr std::uint8_t help_attribute = 0x70;    // black on light gray
constexpr std::uint8_t keys_attribute = 0x1F;
constexpr std::uint8_t code_attribute = 0x07;      // light gray on black
constexpr std::uint8_t lit_code_attribute = 0x30;  // black on cyan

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

// The page's cells in their colours, the marks over them.
void put_page(cell_grid& grid, const run_state& state, int row, int column) {
    for (int cell = 0; cell < page_cells; ++cell)
        grid.at(row + cell / panel_columns, column + cell % panel_columns) = {
            state.page[2 * cell], state.page[2 * cell + 1]};
    for (const cell_mark& m : marks_of(state.marks))
        grid.at(row + m.cell / panel_columns, column + m.cell % panel_columns).attribute =
            m.kind == mark_kind::compared ? compared_attribute : stored_attribute;
}

// The legend of the marks' colours, a column apart from what stands before.
int put_legend(cell_grid& grid, int row, int column, int end) {
    column = put_text(grid, row, column + 1, end, " compared ", compared_attribute);
    return put_text(grid, row, column + 1, end, " stored ", stored_attribute);
}

std::string panel_name(const watch_request& request, const algorithm_row& row) {
    std::string name = std::string(row.name) + ", " + source_text(request.choice);
    if (request.choice.filter != text_filter::none)
        name += ", " + std::string(filter_name(request.choice.filter));
    return name;
}

// A cursor key's move over the page, in cells.
int cursor_step(watch_action action) {
    switch (action) {
        case watch_action::cursor_up:
            return -panel_columns;
        case watch_action::cursor_down:
            return panel_columns;
        case watch_action::cursor_left:
            return -1;
        default:
            return 1;
    }
}

// The first `count` lines, each pair of neighbours shorter than `half`
// joined into one line of two columns; the rest as they are.
std::vector<std::string> two_to_a_row(const std::vector<std::string>& lines, std::size_t count,
                                      std::size_t half) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < count && lines[i].size() < half && lines[i + 1].size() < half) {
            rows.push_back(lines[i] + std::string(half - lines[i].size(), ' ') + lines[i + 1]);
            ++i;
        } else {
            rows.push_back(lines[i]);
        }
    }
    return rows;
}

}  // namespace

watch_model::watch_model(const watch_request& request, const page_image& page) : request_(request) {
    std::vector<long long> units;
    std::vector<bool> keyed;
    for (const algorithm_row* row : request.routines) {
        panel p;
        p.run = std::make_unique<held_run>(*row, page, request.count);
        length_ = std::max(length_, finish_tick(*p.run, pace()));
        units.push_back(pace_units(*p.run, pace()));
        keyed.push_back(row->key != sort_key::none);
        panels_.push_back(std::move(p));
    }
    const std::vector<int> places = places_of(units, keyed);
    for (std::size_t k = 0; k < panels_.size(); ++k) panels_[k].place = places[k];
    playing_ = length_ > 0;
}

view_status watch_model::status() const {
    if (all_done()) return view_status::finished;
    return playing_ ? view_status::playing : view_status::paused;
}

long long watch_model::clock_ms() const {
    return clock_.tick * unit_ms(*request_.slow);
}

long long watch_model::time_ms(int k) const {
    return std::min(clock_.tick, finish_tick(run(k), pace())) * unit_ms(*request_.slow);
}

std::string watch_model::status_text() const {
    return std::string(status_words[static_cast<int>(status())]) +
           "  pace: " + pace_of(pace()).name + ", " + speed_text(speed_) + "  " +
           clock_text(clock_ms());
}

std::string watch_model::counts_text(int k, const run_state& state) const {
    const run_counts& n = state.counts;
    const std::string values[6] = {
        std::to_string(n.comparisons),
        std::to_string(n.reads),
        std::to_string(n.stores),
        std::to_string(n.exchanges),
        std::to_string(n.checkpoints) + "/" + std::to_string(run(k).checkpoints()),
        n.stack < 0 ? "-" : std::to_string(n.stack),
    };
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += std::string(i == 0 ? "" : " ") + count_labels[i].label + " " + values[i];
    return text;
}

// The counts whole, since they are what the panel is for: the routine's
// name gives way first. A routine without a stack leaves its count out.
std::string watch_model::compact_text(int k, const run_state& state, bool tagged, int width) const {
    const run_counts& n = state.counts;
    const long long values[6] = {n.comparisons, n.reads,       n.stores,
                                 n.exchanges,   n.checkpoints, n.stack};
    std::string rest = "  " + clock_text(time_ms(k)) + " ";
    for (int i = 0; i < 6; ++i)
        if (values[i] >= 0)
            rest +=
                std::string(" ") + count_labels[i].short_label + " " + std::to_string(values[i]);
    const std::string tag =
        tagged ? " " + std::to_string(k + 1) + "/" + std::to_string(panels()) : "";
    std::string name = run(k).row().name;
    const auto room = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t taken = tag.size() + rest.size();
    if (name.size() + taken > room) name.resize(taken < room ? room - taken : 0);
    return (name + tag + rest).substr(0, room);
}

std::string watch_model::result_text(int k, const run_state& state) const {
    if (!state.done) return {};
    return lab::result_text(run(k).row().key != sort_key::none, state.counts.in_order, place(k),
                            pace());
}

std::string watch_model::words(int k, const run_state& state) const {
    if (playing_ || state.operation <= 0) return {};
    return std::to_string(state.operation) + " " + run(k).operation_words(state);
}

void watch_model::set_clock(race_clock clock) {
    clock_.tick = std::clamp(clock.tick, 0LL, length_);
    clock_.sub = clock_.tick >= length_ ? 0 : std::max(clock.sub, 0LL);
}

// At pace program a checkpoint is a tick; at the others the focused run's
// next or previous checkpoint sets the clock. A focus already over leaves
// the others to step a tick at a time.
void watch_model::step_checkpoint(bool on) {
    if (pace() == watch_pace::program) {
        set_clock({on || clock_.sub == 0 ? clock_.tick + (on ? 1 : -1) : clock_.tick, 0});
        return;
    }
    const held_run& focused = run(focus_);
    const long long finish = finish_tick(focused, pace());
    if (on ? clock_.tick >= finish : clock_.tick > finish) {
        set_clock({clock_.tick + (on ? 1 : -1), 0});
        return;
    }
    const long long at = position(focus_);
    set_clock(clock_of(focused, pace(),
                       on ? focused.next_checkpoint(at) : focused.previous_checkpoint(at)));
}

void watch_model::step_operation(bool on) {
    const held_run& focused = run(focus_);
    const long long finish = finish_tick(focused, pace());
    if (on ? clock_.tick >= finish : clock_.tick > finish) {
        set_clock({clock_.tick + (on ? 1 : -1), 0});
        return;
    }
    const long long at = position(focus_) + (on ? 1 : -1);
    set_clock(clock_of(focused, pace(), std::max(at, 0LL)));
}

void watch_model::advance(std::chrono::nanoseconds real) {
    advance_ms(std::chrono::duration<double, std::milli>(real).count());
}

// The clock runs at `pause` ms a unit at x1; the part of a tick played is
// carried to the next frame.
void watch_model::advance_ms(double real_ms) {
    if (!playing_ || all_done()) return;
    carry_ += real_ms * speed_factor(speed_) / unit_ms(*request_.slow);
    const double whole = std::floor(carry_);
    if (whole < 1) return;
    carry_ -= whole;
    set_clock(
        {whole >= double(length_) ? length_ : clock_.tick + static_cast<long long>(whole), 0});
    if (all_done()) playing_ = false, carry_ = 0;
}

std::vector<predict_cell_mark> watch_model::predict_marks(int k) const {
    if (!predict_.on || k != focus_) return {};
    return predict_.marks();
}

void watch_model::pick_cell(int cell) {
    if (!predict_.on || !predict_.pick(cell, next_move_of_focus())) return;
    set_clock(clock_of(run(focus_), pace(), predict_.move.after));
}

// In predict mode the arrows move the cursor and Enter picks; outside it
// those keys do nothing. A question is asked of a paused view: predicting
// pauses, and a play leaves it; any other step asks again where it lands.
// The cursor starts on the focused panel's first mark, near what moves.
bool watch_model::predict_act(watch_action action) {
    for (const predict_key_row& k : predict_keys)
        if (predict_.on && action == k.outside) action = k.inside;
    switch (action) {
        case watch_action::predict: {
            predict_.on = !predict_.on;
            predict_.clear();
            playing_ = false, carry_ = 0;
            const std::vector<cell_mark> marks = marks_of(run(focus_).highlights(position(focus_)));
            if (!marks.empty()) predict_.cursor = marks.front().cell;
            return true;
        }
        case watch_action::cursor_left:
        case watch_action::cursor_right:
        case watch_action::cursor_up:
        case watch_action::cursor_down:
            if (predict_.on) predict_.move_cursor(cursor_step(action));
            return true;
        case watch_action::pick:
            pick_cell(predict_.cursor);
            return true;
        case watch_action::play_pause:
            predict_.on = false;
            predict_.clear();
            return false;
        case watch_action::faster:
        case watch_action::slower:
        case watch_action::keys:
        case watch_action::quit:
            return false;
        default:
            predict_.clear();
            return false;
    }
}

bool watch_model::act(watch_action action) {
    if (predict_act(action)) return true;
    const long long tenth = std::max((length_ + 9) / 10, 1LL);
    // A step pauses: what it shows stays to be looked at.
    const auto step = [this](race_clock to) {
        playing_ = false;
        carry_ = 0;
        set_clock(to);
    };
    switch (action) {
        case watch_action::play_pause:
            if (all_done()) {
                set_clock({0, 0});
                carry_ = 0;
                playing_ = length_ > 0;
            } else {
                playing_ = !playing_;
            }
            break;
        case watch_action::checkpoint_on:
        case watch_action::checkpoint_back:
            step(clock_);
            step_checkpoint(action == watch_action::checkpoint_on);
            break;
        case watch_action::operation_on:
        case watch_action::operation_back:
            step(clock_);
            step_operation(action == watch_action::operation_on);
            break;
        case watch_action::faster:
            speed_ = std::min(speed_ + 1, fastest_speed);
            break;
        case watch_action::slower:
            speed_ = std::max(speed_ - 1, slowest_speed);
            break;
        case watch_action::home:
            step({0, 0});
            break;
        case watch_action::end:
            step({length_, 0});
            break;
        case watch_action::tenth_back:
            step({clock_.tick - tenth, 0});
            break;
        case watch_action::tenth_on:
            step({clock_.tick + tenth, 0});
            break;
        case watch_action::focus:
            focus_ = (focus_ + 1) % panels();
            break;
        case watch_action::keys:
            keys_shown_ = !keys_shown_;
            break;
        case watch_action::code:
            code_shown_ = !code_shown_;
            break;
        case watch_action::quit:
            return false;
        default:
            break;  // predicting's, taken above
    }
    return true;
}

std::string watch_model::position_text() const {
    return std::to_string(clock_.tick) + " of " + std::to_string(length_) + " " +
           pace_of(pace()).unit;
}

void watch_model::draw_panel(cell_grid& grid, int k, int row, int column, bool focused,
                             bool one_of_several) const {
    const int end = column + panel_columns;
    run_state state;
    run(k).state_at(position(k), state);

    const std::uint8_t title = focused ? focus_attribute : title_attribute;
    fill_row(grid, row, column, end, title);
    std::string name = panel_name(request_, run(k).row());
    if (one_of_several)
        name += " (" + std::to_string(k + 1) + " of " + std::to_string(panels()) + ")";
    put_text(grid, row, column + 1, end, name, title);
    std::string right = clock_text(time_ms(k));
    if (state.done) right = result_text(k, state) + "  " + right;
    put_text(grid, row, end - 1 - static_cast<int>(right.size()), end, right, title);

    put_page(grid, state, row + form_of(panel_form::full).page_row, column);
    put_predict_marks(grid, k, row + form_of(panel_form::full).page_row, column);

    fill_row(grid, row + 25, column, end, counts_attribute);
    put_text(grid, row + 25, column, end, counts_text(k, state), counts_attribute);
    fill_row(grid, row + 26, column, end, words_attribute);
    put_text(grid, row + 26, column, end, words(k, state), words_attribute);
}

// The page as the program shows it, and in its status line's place one line:
// the name, the time, the counts; the focused panel's ends, where it has
// room, with the status when not playing and the way to the keys.
// Predicting, its cursor and grades over the focused page.
void watch_model::put_predict_marks(cell_grid& grid, int k, int row, int column) const {
    for (const predict_cell_mark& m : predict_marks(k))
        grid.at(row + m.cell / panel_columns, column + m.cell % panel_columns).attribute =
            predict_attribute(m.mark);
}

void watch_model::draw_compact_panel(cell_grid& grid, int k, int row, int column, bool focused,
                                     bool one_of_several) const {
    const int end = column + panel_columns;
    run_state state;
    run(k).state_at(position(k), state);
    put_page(grid, state, row + form_of(panel_form::compact).page_row, column);
    put_predict_marks(grid, k, row + form_of(panel_form::compact).page_row, column);

    const int line = row + page_rows;
    const std::uint8_t title = focused ? focus_attribute : title_attribute;
    fill_row(grid, line, column, end, title);
    // Predicting, the focused panel's one line asks: there is no help line.
    if (focused && predict_.on) {
        put_text(grid, line, column, end, predict_line(), title);
        return;
    }
    const int used = put_text(grid, line, column, end,
                              compact_text(k, state, one_of_several, panel_columns), title);
    if (!focused) return;
    std::string hint = "? keys";
    if (status() != view_status::playing)
        hint = std::string(status_words[static_cast<int>(status())]) + "  " + hint;
    const int from = end - 1 - static_cast<int>(hint.size());
    if (from >= used + 2) put_text(grid, line, from, end, hint, title);
}

// The status, the pace and the clock, the legend, within 80 columns at any
// speed; the clock's place in the race where the terminal is wider.
void watch_model::draw_help(cell_grid& grid, int row) const {
    fill_row(grid, row, 0, grid.columns, help_attribute);
    if (predict_.on) {
        put_text(grid, row, 0, grid.columns, predict_line(), help_attribute);
        return;
    }
    int column = put_text(grid, row, 0, grid.columns, status_text() + "  ? keys ", help_attribute);
    column = put_legend(grid, row, column, grid.columns);
    const std::string where = position_text();
    if (column + 2 + static_cast<int>(where.size()) <= grid.columns)
        put_text(grid, row, grid.columns - 1 - static_cast<int>(where.size()), grid.columns, where,
                 help_attribute);
}

// Below the keys, for the compact panels: the help line's status and place,
// the focused panel's title and last operation, the counts' short labels.
std::vector<std::string> watch_model::details_lines() const {
    run_state state;
    run(focus_).state_at(position(focus_), state);
    std::string title = panel_name(request_, run(focus_).row());
    if (state.done) title += "  " + result_text(focus_, state);
    std::vector<std::string> lines = {status_text() + "  " + position_text(), title};
    if (std::string w = words(focus_, state); !w.empty()) lines.push_back(std::move(w));
    std::string labels;
    for (const count_label_row& c : count_labels)
        labels += std::string(labels.empty() ? "" : ", ") + c.short_label + " " + c.name;
    lines.push_back(std::move(labels));
    return lines;
}

// The keys and what they do, in a box over the panels, as wide as its
// longest line; from the top row where it is too tall for the row under it.
// The terminal's last row stays.
void watch_model::draw_keys(cell_grid& grid, bool details) const {
    std::vector<std::string> lines;
    for (const watch_key_row& k : watch_keys)
        if (k.help != nullptr) lines.emplace_back(k.help);
    for (const predict_key_row& k : predict_keys)
        if (k.help != nullptr) lines.emplace_back(k.help);
    const std::size_t keys = lines.size();
    lines.push_back(pace_help(pace(), *request_.slow));
    if (details)
        for (std::string& line : details_lines()) lines.push_back(std::move(line));
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int width = std::min(grid.columns, std::max(46, static_cast<int>(longest) + 4));
    // Too tall for the terminal (80x25 holds the page and one line): the
    // short keys two to a row.
    if (static_cast<int>(lines.size()) + 2 >= grid.rows)
        lines = two_to_a_row(lines, keys, static_cast<std::size_t>(width - 4) / 2);
    const int column = std::max(0, (grid.columns - width) / 2);
    const int end = std::min(grid.columns, column + width);
    // The last line: the colours, the marks' with the details, predicting's.
    const int tall = static_cast<int>(lines.size()) + 1;
    int row = tall + 1 < grid.rows ? 1 : 0;
    for (const std::string& line : lines) {
        if (row >= grid.rows - 1) return;
        fill_row(grid, row, column, end, keys_attribute);
        put_text(grid, row++, column + 2, end, line, keys_attribute);
    }
    if (row >= grid.rows - 1) return;
    fill_row(grid, row, column, end, keys_attribute);
    int at = details ? put_legend(grid, row, column + 1, end) : column + 1;
    for (const predict_colour_row& c : predict_colours)
        at = put_text(grid, row, at + 1, end, std::string(" ") + c.legend + " ", c.attribute);
    draw_note(grid, row + 1);
}

// Under the keys, the focused routine's note, within 80 columns; what the
// terminal has no rows for is cut, and the last line shown says so.
void watch_model::draw_note(cell_grid& grid, int row) const {
    const algorithm_row& routine = run(focus_).row();
    const routine_note* note = note_of(routine.code_name);
    if (note == nullptr) return;
    const int width = std::min(grid.columns, 80);
    const int column = std::max(0, (grid.columns - width) / 2);
    std::vector<std::string> lines;
    for (const std::string& paragraph : note_paragraphs(routine, *note))
        for (const std::string& line : wrapped(paragraph, width - 4)) lines.push_back(line);
    const int room = grid.rows - 1 - row;
    if (room <= 0) return;
    if (static_cast<int>(lines.size()) > room) {
        lines.resize(static_cast<std::size_t>(room));
        lines.back() = "... (a taller terminal shows the rest)";
    }
    for (const std::string& line : lines) {
        fill_row(grid, row, column, column + width, keys_attribute);
        put_text(grid, row++, column + 2, column + width, line, keys_attribute);
    }
}

// The file's name on the first row, then its lines from where the lit one
// stands in the middle (or the file's first, near its top).
void watch_model::draw_code(cell_grid& grid, int k, int row, int column, int end, int rows) const {
    run_state state;
    run(k).state_at(position(k), state);
    const routine_source source = source_of(run(k).row());
    const int lit = state.operation > 0 ? state.last.line : 0;
    for (int r = 0; r < rows; ++r) fill_row(grid, row + r, column, end, code_attribute);
    put_text(grid, row, column, end, std::string(source.file), title_attribute);
    const int first = std::max(1, lit - (rows - 1) / 2);
    for (int r = 1; r < rows; ++r) {
        const int line = first + r - 1;
        const std::string_view text = line_of(source.text, line);
        if (text.empty() && line_of(source.text, line + 1).empty()) break;
        std::string number = std::to_string(line) + ' ';
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
        const std::uint8_t a = line == lit ? lit_code_attribute : code_attribute;
        if (line == lit) fill_row(grid, row + r, column, end, a);
        put_text(grid, row + r, column, end, number + std::string(text), a);
    }
}

void watch_model::draw(cell_grid& grid) const {
    std::fill(grid.cells.begin(), grid.cells.end(), text_cell{' ', 0x00});
    const watch_layout layout =
        lay_out(grid.columns, grid.rows, panels(), focus_, code_pane_columns);
    if (layout.too_small) {
        const std::vector<std::string> lines =
            small_terminal_notice(grid.columns, grid.rows, layout.need_columns, layout.need_rows);
        for (int i = 0; i < static_cast<int>(lines.size()) && i < grid.rows; ++i)
            put_text(grid, i, 0, grid.columns, lines[static_cast<std::size_t>(i)], 0x07);
        return;
    }
    const bool compact = layout.form == panel_form::compact;
    const panel_form_row& form = form_of(layout.form);
    for (const panel_place& p : layout.places) {
        if (compact)
            draw_compact_panel(grid, p.panel, p.row, p.column, p.panel == focus_,
                               layout.some_hidden);
        else
            draw_panel(grid, p.panel, p.row, p.column, p.panel == focus_, layout.some_hidden);
        if (layout.panes) {
            const int pane = p.column + panel_columns + 1;
            draw_code(grid, p.panel, p.row, pane, pane + code_pane_columns, form.rows);
        } else if (code_shown_ && p.panel == focus_) {
            draw_code(grid, p.panel, p.row + form.page_row, p.column, p.column + panel_columns,
                      page_rows);
        }
    }
    if (layout.help_row >= 0) draw_help(grid, layout.help_row);
    if (keys_shown_) draw_keys(grid, compact);
}

}  // namespace ravelbox::lab
