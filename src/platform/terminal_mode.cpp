#include "platform/terminal_mode.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace ravelbox {

namespace {

termios raw_from(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// What a fatal signal handler needs, set before it can run. A signal handler
// can reach nothing else, hence file-level state.
termios fatal_saved_mode{};
int fatal_output_fd = -1;
int fatal_input_fd = -1;
std::atomic<bool> fatal_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

extern "C" void restore_on_fatal_signal(int signal_number) {
    int saved_errno = errno;
    if (fatal_armed.exchange(false)) {
        // The output descriptor is non-blocking: a stalled terminal is skipped.
        ssize_t ignored =
            ::write(fatal_output_fd, leave_screen_bytes.data(), leave_screen_bytes.size());
        (void)ignored;
        ::tcsetattr(fatal_input_fd, TCSANOW, &fatal_saved_mode);
    }
    ::signal(signal_number, SIG_DFL);
    errno = saved_errno;
    ::raise(signal_number);  // delivered once the handler returns
}

}  // namespace

bool enter_raw_mode(int fd, termios& saved) {
    if (::tcgetattr(fd, &saved) != 0) return false;
    if (reapply_raw_mode(fd, saved)) return true;
    restore_mode(fd, saved);  // a part may have taken
    return false;
}

bool reapply_raw_mode(int fd, const termios& saved) {
    termios raw = raw_from(saved);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return false;
    // tcsetattr succeeds when any change took: check that all did.
    termios now{};
    if (::tcgetattr(fd, &now) != 0) return false;
    return (now.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

void restore_mode(int fd, const termios& saved) {
    ::tcsetattr(fd, TCSANOW, &saved);
}

bool terminal_size(int fd, int& columns, int& rows) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

void install_fatal_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = restore_on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal_number : fatal_signals) ::sigaction(signal_number, &action, nullptr);
}

void arm_fatal_restore(int output_fd, int input_fd, const termios& saved) {
    fatal_armed.store(false);
    fatal_saved_mode = saved;
    fatal_output_fd = output_fd;
    fatal_input_fd = input_fd;
    fatal_armed.store(true);
}

void disarm_fatal_restore() {
    fatal_armed.store(false);
}

}  // namespace ravelbox
