// A full-screen session on the terminal, as the program's host and the lab's
// watch both hold one: raw mode on standard input, an output descriptor of
// its own, the fatal-signal restore armed over it, the terminal's signals
// taken synchronously (blocked, then waited for), a stop of the job with the
// terminal as it was and the session taken back after it, and the end by a
// signal once the terminal is restored. Whoever draws enters and leaves the
// alternate screen on output(): the host's display on its thread, the watch
// in its loop.
#pragma once

#include <signal.h>
#include <termios.h>

#include <exception>

namespace ravelbox {

// Where the output goes: a descriptor of its own for the terminal, or a
// duplicate of standard output (which blocks), as when the terminal cannot be
// opened again because it is another user's.
enum class terminal_output { reopened, duplicated };

// The signals a session takes synchronously, never by a handler: SIGTERM,
// SIGHUP, SIGQUIT and SIGINT (ways out), SIGWINCH, SIGTSTP and SIGCONT, and
// SIGUSR1 (the host's devices ask its signal thread with it; the watch,
// which has no use for it, ends by it). SIGTTIN and SIGTTOU keep their
// default (stop), which is what job control expects of a program in the
// background.
sigset_t session_signals();
// Blocks them in the calling thread and every thread it starts later, and
// installs the fatal-signal handlers (terminal/terminal_mode.h): first
// thing, before any other thread. Returns the mask there was before.
sigset_t take_session_signals();

class terminal_session {
  public:
    enum class failure { none, raw_mode, output };

    terminal_session() = default;
    ~terminal_session() { close(); }
    terminal_session(const terminal_session&) = delete;
    terminal_session& operator=(const terminal_session&) = delete;

    // Raw mode on standard input, the output descriptor, the fatal restore
    // armed. On failure the terminal is as it was (errno tells why the
    // output could not be had).
    failure open(terminal_output how);
    // The mode as saved and the descriptor closed; the screen must have been
    // left by whoever drew on it.
    void close();
    bool is_open() const { return output_ >= 0; }
    int output() const { return output_; }
    const termios& saved_mode() const { return saved_; }

    // For a stop: the mode as saved, the fatal restore disarmed; and back
    // after it: raw mode again, armed again.
    void release();
    void retake();

  private:
    termios saved_{};
    int output_ = -1;
};

// While this lives, an exception nobody catches puts the terminal back at
// once (restore_terminal_at_once) before the terminate handler there was
// before it has its say: its message lands on the main screen, not on the
// alternate one about to be left.
class restore_on_terminate {
  public:
    restore_on_terminate();
    ~restore_on_terminate();
    restore_on_terminate(const restore_on_terminate&) = delete;
    restore_on_terminate& operator=(const restore_on_terminate&) = delete;

  private:
    std::terminate_handler before_;
};

// Stops the job until it is continued, with SIGTSTP and SIGCONT blocked in
// the calling thread (take_session_signals): the whole process group gets
// the stop, as from the terminal's suspend key, so that the shell sees the
// job stopped and can continue it.
void stop_job();

// Ends the process by `signal_number` (a session signal, blocked here) as its
// default would; the terminal must have been restored first.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace ravelbox
