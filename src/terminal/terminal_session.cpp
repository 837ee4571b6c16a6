#include "terminal/terminal_session.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal/terminal_mode.h"
#include "terminal/terminal_writer.h"

namespace ravelbox {

namespace {

constexpr int taken_signals[] = {SIGTERM,  SIGHUP,  SIGQUIT, SIGINT,
                                 SIGWINCH, SIGTSTP, SIGCONT, SIGUSR1};

sigset_t only(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// A SIGCONT left pending would otherwise be taken for a continue after the
// next stop.
void forget_continues() {
    const sigset_t cont = only(SIGCONT);
    timespec no_wait{};
    while (sigtimedwait(&cont, nullptr, &no_wait) == SIGCONT) {
    }
}

}  // namespace

sigset_t session_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : taken_signals) sigaddset(&set, s);
    return set;
}

sigset_t take_session_signals() {
    const sigset_t set = session_signals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &set, &before);
    install_fatal_signal_handlers();
    return before;
}

namespace {

// The handler restore_on_terminate stands in front of: std::terminate knows
// of one handler only.
std::terminate_handler terminate_before = nullptr;

[[noreturn]] void restore_then_terminate() {
    restore_terminal_at_once();
    if (terminate_before != nullptr) terminate_before();
    std::abort();
}

}  // namespace

restore_on_terminate::restore_on_terminate() : before_(std::set_terminate(restore_then_terminate)) {
    terminate_before = before_;
}

restore_on_terminate::~restore_on_terminate() {
    std::set_terminate(before_);
    terminate_before = nullptr;
}

terminal_session::failure terminal_session::open(terminal_output how) {
    if (is_open()) return failure::none;
    if (!enter_raw_mode(STDIN_FILENO, saved_)) return failure::raw_mode;
    output_ = open_terminal_output(how == terminal_output::reopened);
    if (output_ < 0) {
        const int error = errno;
        restore_mode(STDIN_FILENO, saved_);
        errno = error;
        return failure::output;
    }
    arm_fatal_restore(output_, STDIN_FILENO, saved_);
    return failure::none;
}

void terminal_session::close() {
    if (!is_open()) return;
    release();
    ::close(output_);
    output_ = -1;
}

void terminal_session::release() {
    disarm_fatal_restore();
    restore_mode(STDIN_FILENO, saved_);
}

void terminal_session::retake() {
    reapply_raw_mode(STDIN_FILENO, saved_);
    arm_fatal_restore(output_, STDIN_FILENO, saved_);
}

// This thread takes its own SIGTSTP by the default action: the kernel stops
// the process there, or discards the stop where no shell could ever continue
// it (an orphaned process group), and the program goes on.
void stop_job() {
    const sigset_t stop = only(SIGTSTP);
    forget_continues();
    ::kill(0, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until continued
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    forget_continues();
}

void end_by_signal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    const sigset_t set = only(signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal_number);
    std::_Exit(128 + signal_number);  // not reached
}

}  // namespace ravelbox
