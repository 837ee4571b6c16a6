// The watch's model: one to four routines' runs, held whole
// (lab/held_run.h), where each stands, and how the keys move them. No
// terminal in it: lab/watch.cpp draws it on one.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "lab/held_run.h"
#include "lab/lab_page.h"
#include "page/page_choices.h"
#include "pc/devices/keyboard.h"
#include "terminal/frame_encoder.h"

namespace ravelbox::lab {

enum class watch_pace {
    program,      // each checkpoint the pause of the slow motion label
    operations,   // each operation that long: the race of the algorithms themselves
    comparisons,  // each comparison that long
};

struct watch_request {
    std::vector<const algorithm_row*> routines;
    page_choice choice;
    watch_pace pace = watch_pace::program;
    const slow_motion_row* slow = &slow_motion_table[1];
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
    quit,
};

struct watch_key_row {
    key_word key;
    watch_action action;
    const char* help;
};

extern const watch_key_row watch_keys[];
// The row of a key, or null for a key the watch does not take.
const watch_key_row* find_watch_key(key_word key);

// The speeds: x1/16 to x4096, doubled and halved by + and -.
constexpr int slowest_speed = -4;
constexpr int fastest_speed = 12;

// The watched runs and where each stands; no terminal in it.
class watch_model {
  public:
    watch_model(const watch_request& request, const page_image& page);

    int panels() const { return static_cast<int>(panels_.size()); }
    const held_run& run(int k) const { return *panels_[k].run; }
    long long position(int k) const { return panels_[k].position; }
    bool playing() const { return playing_; }
    bool all_done() const;
    int speed() const { return speed_; }
    // 1 for the first to finish at this pace, ...
    int place(int k) const { return panels_[k].place; }
    // The run's time at the chosen pace, at its position, in ms.
    long long time_ms(int k) const;

    // False for quit.
    bool act(watch_action action);
    // Plays on by `real` time at the chosen speed.
    void advance(std::chrono::nanoseconds real);

    // The whole terminal: the panels, the help line, or the size notice.
    void draw(cell_grid& grid) const;

  private:
    struct panel {
        std::unique_ptr<held_run> run;
        long long position = 0;
        double clock_ms = 0;  // the run's own clock at the chosen pace
        int place = 1;
    };
    long long units_at(const panel& p, long long position) const;
    long long position_at(const panel& p, double ms) const;
    void move_to(panel& p, long long position);
    // one_of_several: shown alone, the others a Tab away.
    void draw_panel(cell_grid& grid, int k, int row, int column, bool focused,
                    bool one_of_several) const;
    void draw_help(cell_grid& grid, int row) const;
    void draw_keys(cell_grid& grid) const;

    watch_request request_;
    std::vector<panel> panels_;
    bool playing_ = true;
    int focus_ = 0;
    int speed_ = 0;
    bool keys_shown_ = false;
    long long longest_ = 0;  // operations of the longest run
};

}  // namespace ravelbox::lab
