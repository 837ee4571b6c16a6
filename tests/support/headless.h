// The PC without a terminal, for tests: the screen only in memory, keys and
// actions fed from a script, the timer stepped by hand or run on a virtual
// clock, the adapter and the terminal size chosen by the test. The clock
// moves only when the program waits or the test moves it, so no test waits
// on the real one.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/devices/machine.h"
#include "pc/devices/metronome.h"
#include "pc/devices/timer_device.h"

namespace ravelbox {

// Thrown by headless_machine::terminate, so a test sees the exit code.
struct headless_exit {
    int code;
};
// Thrown by wait_key when the script has run out: a test that waits for a key
// it never scripted fails instead of hanging.
struct headless_out_of_keys {};
// Thrown by halt when no timer runs: nothing would ever end the halt.
struct headless_halted_forever {};

// The emulated PC as at power-on: each layer's own reset (the devices', the
// services' and the sort layer's), as the lab's recorder starts. Every
// headless machine starts with it.
void reset_pc_state();

class headless_machine : public machine {
  public:
    headless_machine();
    ~headless_machine() override;

    // Test controls.
    display_adapter adapter_kind = display_adapter::vga;
    int terminal_columns = 80;
    int terminal_rows = 25;

    void press(key_word key);                 // queue a key
    void type(const std::string& text);       // queue ASCII keys
    void then(std::function<void()> action);  // run when the program reaches this point
    void tick(int count = 1);                 // timer interrupts
    void ctrl_break();                        // what Ctrl-C does on the terminal
    std::function<void(int units)> on_delay;  // called by every delay
    // From heap request number n (counted from 1) on, every request fails; 0
    // turns failures off. Also starts the count again.
    void fail_heap_from(long n);

    // The clock. advance: the program ran for `ns` (or a wake-up came late).
    void advance(std::int64_t ns);
    // From now on the timer raises 1Ch whenever the clock passes a tick's
    // time, 18.2065 a second, `before_tick` first (on the PC: the timer's
    // view of the screen). While the program waits for a key it sleeps, as
    // the host's does, and gives the ticks due before the key is returned.
    void run_timer(std::function<void()> before_tick = nullptr);
    // What each reading of the clock costs: a read moves it on by this much,
    // so that a loop timed between two reads has taken some time.
    std::int64_t ns_per_clock_read = 0;

    // What the program did.
    bool in_text_mode = false;
    int mode_sets = 0;
    int mode_restores = 0;
    int bells = 0;
    long delay_units = 0;
    std::vector<std::int64_t> sleep_deadlines;  // every sleep_until_ns
    std::vector<std::int64_t> delay_ends;       // the clock after every delay
    int halts = 0;
    std::string output;                      // standard output
    std::vector<std::uint16_t> video_calls;  // AX of every INT 10h call
    long heap_requests = 0;

    // The screen buffer as text.
    static std::string row_text(int row, int column = 0, int length = 80);
    static std::uint8_t attribute_at(int row, int column);

    // machine
    display_adapter adapter() const override { return adapter_kind; }
    void video_call(const registers& before) override;
    bool enter_text_mode() override;
    void leave_text_mode() override;
    key_word wait_key() override;
    void discard_keys() override;
    void ring_bell() override { ++bells; }
    void delay(int units) override;
    std::int64_t now_ns() override;
    void sleep_until_ns(std::int64_t deadline) override;
    void halt(std::uint32_t seen) override;
    void* allocate(std::size_t bytes) override;
    void write_message(std::string_view text) override { output.append(text); }
    [[noreturn]] void terminate(int exit_code) override;

  private:
    struct script_entry {
        key_word key;
        std::function<void()> action;
    };
    // Moves the clock to `t`, raising every tick that falls due on the way.
    void advance_to(std::int64_t t);

    std::deque<script_entry> script_;
    std::int64_t clock_ns_ = 0;
    metronome pause_ends_;
    bool timer_running_ = false;
    bool timer_asleep_ = false;  // while the program waits for a key, as on the host
    tick_schedule ticks_;
    std::function<void()> before_tick_;
    long heap_fails_from_ = 0;
};

}  // namespace ravelbox
