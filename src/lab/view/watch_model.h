// The lesson view's model: one to four routines' runs, held whole
// (lab/run/held_run.h), one race clock they all follow, and how the keys move
// it. Every rule of the view is here, as tables and small functions: the
// watch (lab/view/watch.cpp) draws this model on a terminal, and the lesson page
// receives the same tables as data (lab/outputs/lesson_page.cpp) for its player.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lab/run/held_run.h"
#include "lab/run/lab_page.h"
#include "lab/view/predict.h"
#include "page/page_choices.h"
#include "pc/devices/key_word.h"
#include "terminal/frame_encoder.h"

namespace ravelbox::lab {

enum class watch_pace {
    program,      // the clock counts checkpoints, each the pause of the slow motion label
    operations,   // it counts operations: the race of the algorithms themselves
    comparisons,  // it counts comparisons
};

struct pace_row {
    watch_pace pace;
    const char* name;  // as --pace and the page's data say it
    const char* unit;  // what the clock counts, and what places rank by
};
extern const pace_row pace_table[3];
const pace_row& pace_of(watch_pace pace);

// What the pace means, for the keys' help: "pace program: checkpoints, each 1 ms at x1".
// How long a unit of the clock lasts at x1, in ms: the label's pause, and
// one ms at the least, so that a checkpoint of no pause still shows.
int unit_ms(const slow_motion_row& slow);
// How much faster than x1 a speed step plays: 2^speed (x1/16 to x4096).
double speed_factor(int speed);
std::string pace_help(watch_pace pace, const slow_motion_row& slow);

struct watch_request {
    std::vector<const algorithm_row*> routines;
    page_choice choice;
    watch_pace pace = watch_pace::program;
    const slow_motion_row* slow = &slow_motion_table[1];
    int count = page_cells;  // the routines sort the page's first count cells
};

enum class watch_action {
    play_pause,
    checkpoint_on,
    checkpoint_back,
    operation_on,
    operation_back,
    faster,
    slower,
    home,
    end,
    tenth_back,
    tenth_on,
    focus,
    keys,
    code,
    quit,
    predict,    // predict the next move, or leave predicting
    cursor_up,  // in predict mode: the cursor a row up
    cursor_down,
    pick,         // in predict mode: pick the cell at the cursor
    cursor_left,  // what Left and Right do in predict mode
    cursor_right,
};

// One row per key: the watch's key word, the browser's KeyboardEvent.key
// (null: the watch's only), the action and its name in the page's data,
// and the help (null: a second key for an action already told).
struct watch_key_row {
    key_word key;
    const char* browser_key;
    watch_action action;
    const char* action_name;
    const char* help;
};
extern const watch_key_row watch_keys[21];
// What a key's action becomes in predict mode: the arrows move the cursor.
struct predict_key_row {
    watch_action outside;
    watch_action inside;
    const char* inside_name;  // in the page's data
    const char* help;         // null: told by the row before
};
extern const predict_key_row predict_keys[2];

// The row of a key, or null for a key the watch does not take.
const watch_key_row* find_watch_key(key_word key);

// The labels of the counts under a panel, in the order it shows them.
struct count_label_row {
    const char* name;         // the count's name in the page's data
    const char* label;        // the view's word for it
    const char* short_label;  // the compact panel's, told in full on ?
    const char* legend;       // as compare's legend names it, beside a routine's note
};
extern const count_label_row count_labels[6];

// The marks on the cells: the last comparison's and the last store's, as
// attribute bytes; a cell both compared and stored shows compared.
constexpr std::uint8_t compared_attribute = 0x2F;  // bright white on green
constexpr std::uint8_t stored_attribute = 0x4F;    // bright white on red
enum class mark_kind { compared, stored };
struct cell_mark {
    int cell;
    mark_kind kind;
};
// The marks of a position, compared first, each cell once.
std::vector<cell_mark> marks_of(const run_highlights& h);

enum class view_status { playing, paused, finished };
extern const char* const status_words[3];

// The speeds: x1/16 to x4096, doubled and halved by + and -.
constexpr int slowest_speed = -4;
constexpr int fastest_speed = 12;
std::string speed_text(int speed);

// h:mm:ss.mmm
std::string clock_text(long long ms);

// Places 1 to 4.
extern const char* const ordinal_words[4];

// The places of a race: by what the pace counts, fewer first, ties sharing
// a place; 0 for a routine without a key, which ranks with none.
std::vector<int> places_of(const std::vector<long long>& units, const std::vector<bool>& keyed);
// What a finished panel says of its run: "in order, 1st by operations",
// or "-" for a routine without a key.
std::string result_text(bool keyed, bool in_order, int place, watch_pace pace);

// The race clock: `tick` in the pace's units and `sub` operations past it,
// for a step by operation. Each run's position follows from it alone.
struct race_clock {
    long long tick = 0;
    long long sub = 0;
    bool operator==(const race_clock&) const = default;
};
// The units of the pace a run makes in all, and where each one is.
long long pace_units(const held_run& run, watch_pace pace);
long long pace_unit_operation(const held_run& run, watch_pace pace, long long k);
long long pace_units_at(const held_run& run, watch_pace pace, long long operation);
// The tick at which a run is over: its units (at least one, unless it makes no operation).
long long finish_tick(const held_run& run, watch_pace pace);
// A run's position at a clock, and the clock that shows a run at a position.
long long position_at(const held_run& run, watch_pace pace, race_clock clock);
race_clock clock_of(const held_run& run, watch_pace pace, long long operation);

// The watched runs on one clock; no terminal in it.
class watch_model {
  public:
    watch_model(const watch_request& request, const page_image& page);

    int panels() const { return static_cast<int>(panels_.size()); }
    const held_run& run(int k) const { return *panels_[k].run; }
    long long position(int k) const { return position_at(*panels_[k].run, pace(), clock_); }
    race_clock clock() const { return clock_; }
    long long length() const { return length_; }
    watch_pace pace() const { return request_.pace; }
    bool playing() const { return playing_; }
    // The clock at the end of the race.
    bool all_done() const { return clock_.tick >= length_; }
    view_status status() const;
    int speed() const { return speed_; }
    int focus() const { return focus_; }
    // 1 for the first to finish at this pace, ...; 0 unplaced (no key).
    int place(int k) const { return panels_[k].place; }
    // The race's time at the clock, and a run's (which stops at its end), in ms.
    long long clock_ms() const;
    long long time_ms(int k) const;

    // What the views say: the status with the pace and clock; a panel's
    // counts; its result once over ("" before); its last operation in
    // words, while not playing (its marks: marks_of(state.marks)).
    std::string status_text() const;
    // Where the clock stands in the race: "5 of 6071 checkpoints".
    std::string position_text() const;
    std::string counts_text(int k, const run_state& state) const;
    std::string result_text(int k, const run_state& state) const;
    std::string words(int k, const run_state& state) const;
    // The compact panel's line, within `width`: the name (cut where the rest
    // would not fit), the run's time and the counts in short, "quicksort
    // 0:00:01.253  c 1234 r 2345 s 345 x 120 k 77 st 9"; `tagged`: "2/4"
    // after the name, the others a Tab away.
    std::string compact_text(int k, const run_state& state, bool tagged, int width) const;

    // False for quit.
    bool act(watch_action action);
    // Predicting: the learner's side, the move to come in the focused run,
    // the line the view shows and the marks on a panel (none but the focus's).
    const predict_state& predicting() const { return predict_; }
    run_move next_move_of_focus() const { return next_move(run(focus_), position(focus_)); }
    std::string predict_line() const { return predict_.line(next_move_of_focus()); }
    std::vector<predict_cell_mark> predict_marks(int k) const;
    // A cell picked in predict mode (Enter at the cursor, or a click).
    void pick_cell(int cell);
    // Plays on by `real` time at the chosen speed.
    void advance(std::chrono::nanoseconds real);
    // The same by milliseconds, as the page's frames give them.
    void advance_ms(double real_ms);

    // The whole terminal: the panels, the help line, or the size notice.
    void draw(cell_grid& grid) const;

  private:
    struct panel {
        std::unique_ptr<held_run> run;
        int place = 0;
    };
    void set_clock(race_clock clock);
    void step_checkpoint(bool on);
    void step_operation(bool on);
    bool predict_act(watch_action action);
    // one_of_several: fewer shown than asked for, the others a Tab away.
    void draw_panel(cell_grid& grid, int k, int row, int column, bool focused,
                    bool one_of_several) const;
    void put_predict_marks(cell_grid& grid, int k, int row, int column) const;
    void draw_compact_panel(cell_grid& grid, int k, int row, int column, bool focused,
                            bool one_of_several) const;
    void draw_help(cell_grid& grid, int row) const;
    // details: what the compact panels leave out, the status and the focused
    // panel's title and last operation, under the keys.
    void draw_keys(cell_grid& grid, bool details) const;
    std::vector<std::string> details_lines() const;
    void draw_note(cell_grid& grid, int row) const;
    // Run k's source, `rows` high from `row`, the line of its last operation lit.
    void draw_code(cell_grid& grid, int k, int row, int column, int end, int rows) const;

    watch_request request_;
    std::vector<panel> panels_;
    race_clock clock_;
    long long length_ = 0;  // the tick at which the last run is over
    double carry_ = 0;      // a played part of a tick
    bool playing_ = true;
    int focus_ = 0;
    int speed_ = 0;
    bool keys_shown_ = false;
    predict_state predict_;
    // The focused run's code over its page, where the terminal has no room
    // for a pane beside each panel (where it has, the panes are always there).
    bool code_shown_ = false;
};

}  // namespace ravelbox::lab
