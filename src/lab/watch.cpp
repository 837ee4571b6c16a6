/*
 * Plays the held runs of sorting routines side by side in a terminal, forwards, backwards and at a
 * chosen speed. The model keeps a position and a clock for each panel; keys change them through
 * act, playing changes them through advance, and draw turns them into a grid of character cells
 * without touching the runs. The loop in run_watch waits on the keyboard and on a pipe filled by
 * the signal handler, and sends the terminal what encode_grid makes of each new grid. The terminal
 * must be opened before the loop and closed after it, because raw mode and the switched screen
 * outlast the process otherwise.
 */
#include "lab/watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "lab/watch_layout.h"
#include "pc/cp437.h"
#include "pc/utf8.h"
#include "terminal/colour_depth.h"
#include "terminal/display_device.h"
#include "terminal/frame_pacer.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard_device.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_writer.h"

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

namespace {

// An attribute byte holds the background in its high four bits and the foreground in its low four:
// 0x1E is background 1, blue, with foreground 14, yellow. The compared and stored colours serve
// both the cells of a page and the legend in the help line, so the two can't drift apart.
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
    // A byte that can't be read as UTF-8 is stepped over and takes no cell; a character that code
    // page 437 lacks becomes '?', so it still takes one.
    for (std::size_t i = 0; i < text.size() && column < end;) {
        const utf8_read read = read_utf8(text, i);
        i += read.length == 0 ? 1 : read.length;
        if (read.length == 0) continue;
        const int c = cp437_byte_of(read.code_point);
        grid.at(row, column++) = {static_cast<std::uint8_t>(c < 0 ? '?' : c), attribute};
    }
    // The column after the last cell written, from which the caller can go on in the same row.
    return column;
}

void fill_row(cell_grid& grid, int row, int column, int end, std::uint8_t attribute) {
    for (int c = column; c < end; ++c) grid.at(row, c) = {' ', attribute};
}

// Hours aren't padded or wrapped; the other fields are. 3723004 ms gives "1:02:03.004".
std::string clock_text(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

// The last digit picks the ending, but 11 to 13 in any hundred take "th": 21 gives "21st", 112
// gives "112th". Testing for last <= 3 first also keeps the index inside the four endings.
std::string place_text(int place) {
    const char* ends[] = {"th", "st", "nd", "rd"};
    const int last = place % 10;
    const bool teen = place % 100 >= 11 && place % 100 <= 13;
    return std::to_string(place) + (last <= 3 && !teen ? ends[last] : "th");
}

// The speed is a power of two, not a factor: 3 gives "x8", 0 gives "x1" and -2 gives "x1/4".
std::string speed_text(int speed) {
    return speed >= 0 ? "x" + std::to_string(1 << speed) : "x1/" + std::to_string(1 << -speed);
}

// A negative number stands for no stack figure and shows as a dash.
std::string stack_text(int stack) {
    return stack < 0 ? "-" : std::to_string(stack);
}

}  // namespace

// Each routine gets its own run made from the same page. All the runs must be there before the
// places are worked out, since each place is measured against every panel. The longest run sets
// the size of the tenth steps.
watch_model::watch_model(const watch_request& request, const page_image& page) : request_(request) {
    for (const algorithm_row* row : request.routines) {
        panel p;
        p.run = std::make_unique<held_run>(*row, page);
        longest_ = std::max(longest_, p.run->operations());
        panels_.push_back(std::move(p));
    }
    // The places at this pace: the shorter run finishes first; a tie shares a place.
    for (panel& p : panels_) {
        // A place is one more than the number of runs that are strictly shorter: lengths of 50,
        // 70, 70 and 90 units give places 1, 2, 2 and 4.
        const long long mine = units_at(p, p.run->operations());
        p.place = 1;
        for (const panel& q : panels_)
            if (units_at(q, q.run->operations()) < mine) ++p.place;
    }
}

// The unit that time is counted in: a checkpoint at the program's pace, a single operation
// otherwise. The slow factor is the milliseconds one unit lasts.
long long watch_model::units_at(const panel& p, long long position) const {
    return request_.pace == watch_pace::program ? p.run->checkpoints_at(position) : position;
}

// Taken from the position and not from clock_ms, so a finished panel's time stands still while its
// clock is still being advanced with the others.
long long watch_model::time_ms(int k) const {
    return units_at(panels_[k], panels_[k].position) * request_.slow->factor;
}

// A program's run shows checkpoint k for the k-th pause; the start for the
// first, and the finished page once the pauses are over.
long long watch_model::position_at(const panel& p, double ms) const {
    // Part of a unit doesn't count yet: with a factor of 50, a clock of 120 ms is 2 units.
    const auto units = static_cast<long long>(ms / request_.slow->factor);
    if (request_.pace == watch_pace::operations) return std::min(units, p.run->operations());
    if (units > p.run->checkpoints()) return p.run->operations();
    return p.run->checkpoint_operation(units);
}

// The only way to step. Clamping here lets callers pass a position before the start or past the
// end. The clock is set to match the new position; left as it was, the next advance would jump
// forward again after a step back.
void watch_model::move_to(panel& p, long long position) {
    p.position = std::clamp(position, 0LL, p.run->operations());
    p.clock_ms = static_cast<double>(units_at(p, p.position) * request_.slow->factor);
}

bool watch_model::all_done() const {
    return std::all_of(panels_.begin(), panels_.end(),
                       [](const panel& p) { return p.position == p.run->operations(); });
}

// Adds the real time since the last call, scaled by the speed, to every panel's clock: 16 ms count
// as 64 at speed 2 and as 8 at speed -1.
void watch_model::advance(std::chrono::nanoseconds real) {
    if (!playing_) return;
    const double ms = std::chrono::duration<double, std::milli>(real).count() *
                      (speed_ >= 0 ? double(1 << speed_) : 1.0 / double(1 << -speed_));
    for (panel& p : panels_) {
        p.clock_ms += ms;
        // The position never goes back while playing. After single operation steps a panel can
        // stand between two checkpoints while its clock holds whole checkpoints, and position_at
        // could then answer with an earlier operation.
        p.position = std::max(p.position, position_at(p, p.clock_ms));
    }
}

// Carries out one key's action and returns false only for quit. Steps move every panel, not just
// the one in focus.
bool watch_model::act(watch_action action) {
    // At least 1, or the keys would do nothing on runs of fewer than ten operations.
    const long long tenth = std::max(longest_ / 10, 1LL);
    // A step pauses: what it shows stays to be looked at.
    const auto each = [this](auto where) {
        playing_ = false;
        for (panel& p : panels_) move_to(p, where(p));
    };
    switch (action) {
        case watch_action::play_pause:
            playing_ = !playing_;
            // Playing on when every run is finished starts again from the beginning, as there
            // would be nothing left to show.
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
            // May be one past the end, as the step back may be -1; move_to clamps both.
            each([](panel& p) { return p.position + 1; });
            break;
        case watch_action::operation_back:
            each([](panel& p) { return p.position - 1; });
            break;
        case watch_action::faster:
            // The limits also bound the shift counts in advance and speed_text.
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
            // Goes round from the last panel to the first, and needs at least one panel.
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

// Draws one panel: the title in `row`, the page from row + 1, the counts in row + 25 and the words
// in row + 26. The state is worked out afresh from the position each time, so stepping back needs
// nothing undone here.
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
    // Ends one column short of the edge: an 11-character time in a panel that ends at 80 starts at
    // 68 and leaves column 79 blank. Written after the name, it covers the name's tail where they
    // meet.
    put_text(grid, row, end - 1 - static_cast<int>(right.size()), end, right, title);

    const run_highlights h = p.run->highlights(p.position);
    for (int cell = 0; cell < page_cells; ++cell) {
        // The page holds a character and its attribute side by side, so cell 5 is bytes 10 and 11.
        // The highlights change this copy only.
        text_cell c{state.page[2 * cell], state.page[2 * cell + 1]};
        if (cell == h.stored[0] || cell == h.stored[1]) c.attribute = stored_attribute;
        // Comes second, so a cell both stored and compared shows as compared.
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
    // While playing the words would change too fast to read, and only the panel in focus says
    // them.
    if (!playing_ && focused)
        put_text(grid, row + 26, column, end, p.run->operation_words(state), words_attribute);
}

// Within 80 columns, legend included, at any speed.
void watch_model::draw_help(cell_grid& grid, int row) const {
    fill_row(grid, row, 0, grid.columns, help_attribute);
    // 1B and 1A are the left and right arrows of code page 437. The loop below therefore puts the
    // bytes straight into the cells, where put_text would read them as UTF-8.
    const std::string text = std::string(playing_ ? "playing " : "paused ") + speed_text(speed_) +
                             "  Space \x1b\x1a ,. +- Home End PgUp PgDn Tab ? q ";
    int column = 0;
    for (char c : text)
        if (column < grid.columns)
            grid.at(row, column++) = {static_cast<std::uint8_t>(c), help_attribute};
    // One cell is left in the help colour before each legend entry, to keep them apart.
    column = put_text(grid, row, column + 1, grid.columns, " compared ", compared_attribute);
    put_text(grid, row, column + 1, grid.columns, " stored ", stored_attribute);
}

// The keys and what they do, in a box over the panels.
void watch_model::draw_keys(cell_grid& grid) const {
    constexpr int width = 44;
    int row = 1;
    // Centred; on a grid narrower than the box it starts at column 0 and is cut at the right edge.
    const int column = std::max(0, (grid.columns - width) / 2);
    const int end = std::min(grid.columns, column + width);
    for (const watch_key_row& k : watch_keys) {
        // A row without help text is a second key for an action already listed. The grid's last
        // row is kept clear of the box.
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
    // Every frame starts blank, so nothing stays behind from an earlier layout, the notice or the
    // keys box.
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
        // With room for one panel only, that place shows the panel in focus, and Tab turns to the
        // next. Otherwise panel k keeps place k and the focus changes just its title colour and
        // who says the words.
        const int shown = layout.one_at_a_time ? focus_ : k;
        draw_panel(grid, shown, layout.places[k].row, layout.places[k].column, shown == focus_,
                   layout.one_at_a_time);
    }
    draw_help(grid, layout.help_row);
    // Last, so that the box lies over the panels.
    if (keys_shown_) draw_keys(grid);
}

namespace {

// The signals the view turns into what they mean here, through a pipe that
// the loop polls beside the terminal.
int signal_pipe[2] = {-1, -1};

// Does no more than write the signal's number, as write is among the few calls allowed in a
// handler. errno is put back because the handler can run between a failed call and the test of its
// errno. The pipe doesn't block, so a full one drops the byte instead of hanging the process.
extern "C" void note_signal(int signal_number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int watched_signals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Holds the terminal from a successful open to close: the descriptor written to, the mode to go
// back to and the writer.
class watch_terminal {
  public:
    bool open(std::string& why);
    void close();
    void suspend();
    void resume();
    [[noreturn]] void die_of(int signal_number);

    int output = -1;
    termios saved{};
    terminal_writer writer;

  private:
    // Set only while the terminal is in our hands, so close can be called when there is nothing to
    // undo.
    bool raw_ = false;
};

// Puts the terminal in raw mode and enters the screen, or returns false with the reason in `why`.
// The pipe comes before the handlers, since note_signal writes to it from the first signal on.
bool watch_terminal::open(std::string& why) {
    install_fatal_signal_handlers();
    if (::pipe(signal_pipe) != 0) {
        why = std::string("can't make a pipe: ") + std::strerror(errno);
        return false;
    }
    for (int fd : signal_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!enter_raw_mode(STDIN_FILENO, saved)) {
        why = "can't put the terminal in raw mode";
        return false;
    }
    raw_ = true;
    output = open_terminal_output();
    if (output < 0) {
        why = std::string("can't open the terminal: ") + std::strerror(errno);
        // The caller doesn't call close after a failed open, so the mode is put back here.
        restore_mode(STDIN_FILENO, saved);
        raw_ = false;
        return false;
    }
    writer.reset(output);
    install_write_interrupt();
    // The flags stay 0, without SA_RESTART, so a signal can end a waiting call with EINTR and the
    // loop gets its turn.
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (int s : watched_signals) ::sigaction(s, &action, nullptr);
    arm_fatal_restore(output, STDIN_FILENO, saved);
    writer.write_all(enter_screen_bytes);
    return true;
}

void watch_terminal::close() {
    if (!raw_) return;
    writer.give_up_after(exit_grace);
    std::string out;
    writer.leave_screen(out);
    disarm_fatal_restore();
    restore_mode(STDIN_FILENO, saved);
    ::close(output);
    raw_ = false;
}

// As for the program: the terminal as it was while the job is stopped.
void watch_terminal::suspend() {
    // The order matters: the shell must find its own screen and mode before the stop, and SIGTSTP
    // needs its default action, or our handler would catch it and nothing would stop. The signal
    // goes to the whole process group, and the handler is put back after the stop.
    writer.write_all(leave_screen_bytes);
    disarm_fatal_restore();
    restore_mode(STDIN_FILENO, saved);
    ::signal(SIGTSTP, SIG_DFL);
    ::kill(0, SIGTSTP);  // stopped here until continued
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    resume();
}

// Being continued also brings a SIGCONT through the pipe, so after suspend this runs a second time
// from the loop; it must bear being repeated.
void watch_terminal::resume() {
    reapply_raw_mode(STDIN_FILENO, saved);
    arm_fatal_restore(output, STDIN_FILENO, saved);
    writer.write_all(enter_screen_bytes);
}

// Restores the terminal, then dies of the signal itself so that the parent sees the true cause.
// The exit is for a raise that returns: SIGTERM, 15, would give status 143.
void watch_terminal::die_of(int signal_number) {
    close();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    std::_Exit(128 + signal_number);
}

// Returns the exit status for a view that never started, so callers can report and return in one
// line.
int say(const std::string& message) {
    std::fprintf(stderr, "ravelbox-lab: watch: %s\n", message.c_str());
    return 2;
}

}  // namespace

// Runs the view until it is left: 0 when the user leaves, 1 when the terminal is gone or poll
// fails, 2 when it can't start. Each turn either draws a frame that is due or waits for a key, a
// signal or the next frame's time.
int run_watch(const watch_request& request, const page_image& page) {
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)
        return say("standard input and output must be a terminal");
    const terminal_colours colours = look_up_terminal_colours();
    watch_model model(request, page);
    watch_terminal term;
    std::string why;
    if (!term.open(why)) return say(why);

    using clock = std::chrono::steady_clock;
    // Needs the mode saved by open, which has the user's own signal characters from before raw
    // mode.
    key_decoder decoder(signal_characters_of(term.saved));
    std::vector<key_event> events;
    frame_pacer pacer;
    grid_terminal_view front;
    cell_grid back;
    std::string out;
    bool changed = true;
    std::uint64_t generation = 1;
    auto last_tick = clock::now();
    // Negative means go on; from 0 up it is the exit status.
    int status = -1;

    while (status < 0) {
        const auto now = clock::now();
        // Once all runs are finished nothing moves, even if still set to play, so the loop needn't
        // wake for frames.
        const bool moving = model.playing() && !model.all_done();
        const display_news news{generation, changed, changed, moving};
        const auto look = pacer.next_look(now, news, false);
        if (look <= now) {
            // The time really passed moves the runs, so a late or skipped frame changes how smooth
            // they look and not how fast they go.
            if (moving) model.advance(now - last_tick);
            last_tick = now;
            int columns = 80, rows = 25;
            // Asked for at every frame, which is why SIGWINCH needs nothing but a redraw.
            terminal_size(term.output, columns, rows);
            rows = std::min(rows, max_grid_rows);
            if (back.columns != columns || back.rows != rows) back.resize(columns, rows);
            model.draw(back);
            out.clear();
            encode_grid(front, back, {}, colours.mode, out);
            if (!out.empty()) term.writer.write_all(out);
            pacer.looked(now, !out.empty());
            changed = false;
            continue;
        }
        // While paused the tick keeps up with the clock, so the pause isn't added to the runs when
        // they play on.
        if (!model.playing()) last_tick = now;
        int timeout = -1;
        // No frame due means waiting without limit. The cast drops fractions, so 1 is added: with
        // 0.4 ms left the timeout would be 0 and the loop would spin until the frame was due.
        if (look != clock::time_point::max())
            timeout = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(look - now).count() + 1);
        // Bytes held by the decoder may be a lone Esc or the start of a longer key, so the wait is
        // kept short enough to settle it.
        if (decoder.pending() && (timeout < 0 || timeout > key_decoder::escape_timeout_ms))
            timeout = key_decoder::escape_timeout_ms;
        pollfd fds[2] = {
            {STDIN_FILENO,   POLLIN, 0},
            {signal_pipe[0], POLLIN, 0}
        };
        const int ready = ::poll(fds, 2, timeout);
        // An interrupted wait goes on with no events; the signal's byte is found in the pipe at
        // the next turn. Any other error leaves with status 1.
        if (ready < 0 && errno != EINTR) break;
        events.clear();
        if (ready == 0 && decoder.pending()) decoder.timeout(events);
        // A hang-up or error is read as well, since the read then tells whether the terminal is
        // gone.
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                status = 1;  // the terminal is gone
                break;
            }
            if (n > 0) decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
        }
        for (const key_event& e : events) {
            if (e.action == key_action::ctrl_break) status = 0;
            if (e.action == key_action::suspend) {
                term.suspend();
                // The shell has written to the terminal meanwhile, so what front remembers no
                // longer holds and the next frame is sent in full.
                front.forget();
                last_tick = clock::now();  // a stopped job's time is not the run's
            }
            if (e.action != key_action::key) continue;
            for (const watch_key_row& k : watch_keys) {
                // The first row with this key decides; a key not in the table does nothing.
                if (k.key != e.key) continue;
                if (!model.act(k.action)) status = 0;
                break;
            }
            if (model.playing()) last_tick = std::min(last_tick, clock::now());
        }
        if (!events.empty()) changed = true, ++generation;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            unsigned char signals[16];
            // More than 16 waiting bytes stay in the pipe, and the next poll reports them.
            const ssize_t n = ::read(signal_pipe[0], signals, sizeof signals);
            for (ssize_t i = 0; i < n; ++i) {
                switch (signals[i]) {
                    case SIGWINCH:
                        break;
                    case SIGCONT:  // after a stop from outside too: the shell has had the terminal
                        term.resume();
                        last_tick = clock::now();
                        break;
                    case SIGTSTP:
                        term.suspend();
                        last_tick = clock::now();
                        break;
                    case SIGINT:
                        status = 0;
                        break;
                    // SIGTERM, SIGHUP and SIGQUIT end here, and the call doesn't return.
                    default:
                        term.die_of(signals[i]);
                }
                // After any of these signals the screen may no longer be what was last sent, so it
                // is drawn anew.
                front.forget();
                changed = true, ++generation;
            }
        }
    }
    term.close();
    return status < 0 ? 1 : status;
}

}  // namespace ravelbox::lab
