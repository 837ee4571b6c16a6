// Raw mode and the screen the program draws on, and the way back to what was
// there before: the saved termios, default colours, a visible cursor, the
// main screen.
#pragma once

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace ravelbox {

// Leaving, a terminal that is slow to read gets this long to take the last
// frame and the way back; then what it has not read is dropped, and the way
// back alone gets way_back_grace. The display and the fatal-signal handler
// both keep to these.
inline constexpr std::chrono::milliseconds exit_grace{1000};
inline constexpr std::chrono::milliseconds way_back_grace{200};

// The alternate screen with the cursor hidden; the first frame clears it.
constexpr std::string_view enter_screen_bytes = "\x1b[?1049h\x1b[?25l";
// Ends a frame cut short, then default colours, cursor on, main screen.
constexpr std::string_view leave_screen_bytes = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
// The same after output was dropped unread: CAN first ends whatever escape
// sequence the drop cut short, so that the terminal reads the rest as meant.
constexpr std::string_view cut_leave_screen_bytes = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
static_assert(cut_leave_screen_bytes.substr(1) == leave_screen_bytes);

// Saves the terminal's mode into `saved` and sets raw mode: no echo, no line
// editing, no signal keys (Ctrl-C arrives as a byte), no flow control, no
// output processing. False, and the terminal as it was, when it refuses.
bool enter_raw_mode(int fd, termios& saved);
// Raw mode again from the saved mode (after a stop and continue).
bool reapply_raw_mode(int fd, const termios& saved);
void restore_mode(int fd, const termios& saved);

// Terminal size; false when the terminal does not say.
bool terminal_size(int fd, int& columns, int& rows);

// Every signal whose default ends the process and that the program does not
// handle on its signal thread (SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL,
// SIGPIPE, SIGUSR2, SIGALRM, SIGXCPU, the real-time signals, ...) restores
// the terminal with async-signal-safe calls only, then ends the process by
// that signal: the display's descriptor is silenced first, a write of it
// waiting in the kernel interrupted, and what the terminal has not read yet
// is dropped if need be, so that the way back reaches even a terminal that
// reads nothing for a while. The handlers are installed once; arm() gives
// them the terminal to restore.
void install_fatal_signal_handlers();
void arm_fatal_restore(int output_fd, int input_fd, const termios& saved);
void disarm_fatal_restore();
// Called by the display thread itself as it starts (true) and ends (false).
void note_display_thread(bool running);
// The signals install_fatal_signal_handlers() catches, for the tests.
int fatal_signal_list(int* signals, int capacity);

// What a fatal signal does before the process ends, for the other sudden
// ends (an exception nobody catches): the terminal armed above put back at
// once, from any thread, whatever the display thread is doing.
void restore_terminal_at_once();

// An alternate stack for the calling thread while this lives: the fatal
// signal handlers run on it, so that a thread whose own stack is full (a
// runaway recursion, a small ulimit -s) still puts the terminal back. Without
// the memory for it the thread goes on without one.
class alternate_signal_stack {
  public:
    alternate_signal_stack();
    ~alternate_signal_stack();
    alternate_signal_stack(const alternate_signal_stack&) = delete;
    alternate_signal_stack& operator=(const alternate_signal_stack&) = delete;

  private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

// Runs `start`, which starts a thread: 0, or the errno value of why the
// system would not.
template <class Start>
int thread_start_error(Start start) {
    try {
        start();
    } catch (const std::system_error& e) {
        return e.code().value();
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

// `body` on a new thread, as every device thread runs: with an alternate
// signal stack of its own. 0, or the errno value of why it did not start.
template <class Body>
int start_thread(std::thread& thread, Body body) {
    return thread_start_error([&] {
        thread = std::thread([body = std::move(body)]() mutable {
            alternate_signal_stack signal_stack;
            body();
        });
    });
}

}  // namespace ravelbox
