// The emulated PC on a real terminal: the display, keyboard and timer
// devices on their own threads, and a signal thread that turns the
// terminal's signals into what they mean here. Construct it first thing in
// main, before any other thread starts: it sets the signal mask every later
// thread inherits. A start that cannot get what it needs (a thread, a
// descriptor, memory) ends with one line on standard error and exit code 2,
// the terminal as it was; so does an exception that nobody catches.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "pc/devices/machine.h"
#include "pc/devices/metronome.h"
#include "pc/devices/timer_device.h"
#include "terminal/colour_depth.h"
#include "terminal/display_device.h"
#include "terminal/keyboard_device.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_session.h"

namespace ravelbox {

class host_machine : public machine {
  public:
    explicit host_machine(terminal_output output = terminal_output::reopened);
    ~host_machine() override;
    host_machine(const host_machine&) = delete;
    host_machine& operator=(const host_machine&) = delete;

    display_adapter adapter() const override;
    bool enter_text_mode() override;
    void leave_text_mode() override;
    key_word wait_key() override;
    void discard_keys() override { keyboard_.discard(); }
    void ring_bell() override { display_.ring_bell(); }
    void delay(int units) override;
    std::int64_t now_ns() override;
    void sleep_until_ns(std::int64_t deadline) override;
    void write_message(std::string_view text) override;
    [[noreturn]] void terminate(int exit_code) override;

  private:
    enum class request { none, input_ended, quit };

    void handle_signals();
    [[noreturn]] void die_of(int signal_number);
    void stop_for_suspend();
    void continue_after_stop();
    void post(request r);
    const terminal_colours& colours() const;
    bool start_devices();

    alternate_signal_stack main_thread_stack_;  // for the thread that constructs the machine
    std::terminate_handler previous_terminate_ = nullptr;
    mutable std::optional<terminal_colours> colours_;
    int message_error_ = 0;  // the first write of a message that failed (an errno value)

    std::mutex mode_mutex_;
    bool in_text_mode_ = false;
    terminal_output output_;
    terminal_session session_;

    display_device display_;
    keyboard_device keyboard_;
    timer_device timer_;
    metronome pause_ends_;  // the program's thread only
    std::thread signal_thread_;
    std::atomic<request> request_{request::none};
};

}  // namespace ravelbox
