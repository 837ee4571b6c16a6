#include "terminal/terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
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
int fatal_display_fd = -1;  // the display thread's descriptor
int fatal_own_fd = -1;      // the handler's own descriptor for the same terminal
int fatal_null_fd = -1;
int fatal_input_fd = -1;
std::atomic<bool> fatal_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

// How long a terminal that is slow to read gets to take the way back.
constexpr long fatal_grace_ms = 1000;

long milliseconds_since(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The descriptor is non-blocking: a busy terminal is waited for, a stalled
// one only for the grace.
void write_within_grace(int fd, const char* data, std::size_t size) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;  // gone
        long left = fatal_grace_ms - milliseconds_since(start);
        if (left <= 0) return;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    }
}

// CAN ends whatever sequence a frame cut short left open, so that the
// terminal reads the way back as such.
constexpr char fatal_leave_bytes[] = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
static_assert(std::string_view(fatal_leave_bytes + 1) == leave_screen_bytes);

extern "C" void restore_on_fatal_signal(int signal_number) {
    int saved_errno = errno;
    if (fatal_armed.exchange(false)) {
        // The display thread may be in the middle of a frame, or start one
        // before the process dies: from here on its writes go nowhere.
        int fd = fatal_display_fd;
        if (fatal_own_fd >= 0 && fatal_null_fd >= 0) {
            ::dup2(fatal_null_fd, fatal_display_fd);
            fd = fatal_own_fd;
        }
        write_within_grace(fd, fatal_leave_bytes, sizeof fatal_leave_bytes - 1);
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
    if (fatal_null_fd < 0) fatal_null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = restore_on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal_number : fatal_signals) ::sigaction(signal_number, &action, nullptr);
}

void arm_fatal_restore(int output_fd, int input_fd, const termios& saved) {
    disarm_fatal_restore();
    fatal_saved_mode = saved;
    fatal_display_fd = output_fd;
    fatal_own_fd = ::fcntl(output_fd, F_DUPFD_CLOEXEC, 0);
    fatal_input_fd = input_fd;
    fatal_armed.store(true);
}

void disarm_fatal_restore() {
    fatal_armed.store(false);
    if (fatal_own_fd >= 0) ::close(fatal_own_fd);
    fatal_own_fd = -1;
}

}  // namespace ravelbox
