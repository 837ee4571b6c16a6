// A recording of a sort run as the program shows it, in the asciicast v2
// format (a header line, then one [time, "o", text] line per frame): the
// start prompt, the run at a slow motion label, the result line. The run is
// the program's own sort run on a machine of the lab's whose clock is
// virtual: a pause advances the clock and takes no time, so a run of hours
// records in seconds and plays back at its real pace. Frames are drawn as the
// display draws them, by the program's frame encoder, at most 60 a second on
// that clock, and only when something changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lab/formats/output_file.h"
#include "lab/formats/progress.h"
#include "lab/run/lab_page.h"
#include "pc/devices/machine.h"
#include "sorts/algorithm_table.h"
#include "terminal/frame_encoder.h"

namespace ravelbox::lab {

struct record_request {
    const algorithm_row* row = nullptr;
    page_choice choice;
    const slow_motion_row* slow = &slow_motion_table[0];  // the slow motion menu's label
    double max_seconds = 0;     // a Ctrl-Break once the clock passes this (0: never)
    long long checkpoints = 0;  // of the whole run, for the progress line (0: not known)
    // The generator's state before a random page, as the lab drew it (none:
    // the pages before it are drawn again).
    std::optional<std::uint32_t> state_before_page = std::nullopt;
};

struct record_result {
    long long frames = 0;
    double seconds = 0;  // the time of the last frame
    bool broken = false;
};

// One microsecond of the run's clock is one microsecond of play.
class recording_machine final : public machine {
  public:
    // expected_us: how long the run lasts, for the progress line (0: not known).
    recording_machine(output_file& out, double max_seconds, long long expected_us);

    display_adapter adapter() const override { return display_adapter::vga; }
    bool enter_text_mode() override { return true; }
    void leave_text_mode() override {}
    key_word wait_key() override;
    void discard_keys() override {}  // nothing is typed: every wait is answered at once
    void ring_bell() override {}
    void delay(int units) override;
    // The run's own clock; the title, the one part that sleeps on it, is not recorded.
    std::int64_t now_ns() override { return 1000 * now_us_; }
    void sleep_until_ns(std::int64_t deadline) override;
    void write_message(std::string_view) override {}
    [[noreturn]] void terminate(int exit_code) override;

    long long frames() const { return frames_; }
    long long now_us() const { return now_us_; }
    long long last_frame_us() const { return last_frame_us_; }

    // A page of a shape, put on the screen at the start prompt in place of
    // the random page the run filled, before its frame is drawn.
    void start_with(const page_image& page) { start_page_ = page; }

  private:
    // The display's first frame time from `from_us` on, after the last one.
    long long next_frame_us(long long from_us) const;
    // The frame at time t, if the screen changed since the last.
    void frame_at(long long t);

    output_file& out_;
    long long break_us_;
    long long expected_us_;
    bool break_raised_ = false;
    long long now_us_ = 0;
    long long last_frame_us_ = -1;
    long long frames_ = 0;
    terminal_view front_;
    screen_image back_{};
    std::string bytes_;
    std::string line_;
    progress_line progress_;
    page_image start_page_;
};

// Writes the whole recording; the page is filled by the run itself.
record_result write_recording(const record_request& request, output_file& out);

}  // namespace ravelbox::lab
