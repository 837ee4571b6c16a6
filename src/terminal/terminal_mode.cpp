#include "terminal/terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "terminal/terminal_writer.h"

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
pthread_t fatal_display_thread{};
std::atomic<bool> fatal_display_thread_running{false};

// Default action: end the process (with or without a core). SIGTERM, SIGHUP,
// SIGQUIT and SIGINT are the signal thread's; SIGUSR1 carries the devices'
// requests to it; SIGKILL cannot be caught.
constexpr int fatal_signals[] = {
    SIGSEGV,   SIGBUS,  SIGFPE,  SIGABRT,   SIGILL,  SIGTRAP, SIGSYS,  SIGPIPE,
    SIGUSR2,   SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

constexpr long fatal_grace_ms = exit_grace.count();
constexpr long fatal_way_back_ms = way_back_grace.count();

long milliseconds_since(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// A busy terminal is waited for, a stalled one only for the grace; false
// when not all of it went. Only a non-blocking descriptor is waited on.
bool write_within_grace(int fd, const char* data, std::size_t size, long grace_ms) {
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
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;  // gone
        long left = grace_ms - milliseconds_since(start);
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
    return true;
}

bool blocks(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// The way back, whatever the terminal does. A blocking descriptor could hold
// the handler for as long as the terminal does not read, so there what it
// has not read is dropped first; a non-blocking one gets the grace before.
void write_way_back(int fd) {
    const std::string_view bytes = cut_leave_screen_bytes;
    if (!blocks(fd) && write_within_grace(fd, bytes.data(), bytes.size(), fatal_grace_ms)) return;
    ::tcflush(fd, TCOFLUSH);
    write_within_grace(fd, bytes.data(), bytes.size(), fatal_way_back_ms);
}

}  // namespace

void restore_terminal_at_once() {
    if (fatal_armed.exchange(false)) {
        // The display thread may be in the middle of a frame, or start one
        // before the process dies: from here on its writes go nowhere, and
        // one that waits in the kernel is interrupted.
        int fd = fatal_display_fd;
        if (fatal_own_fd >= 0 && fatal_null_fd >= 0) {
            ::dup2(fatal_null_fd, fatal_display_fd);
            fd = fatal_own_fd;
        }
        if (fatal_display_thread_running.load() &&
            !::pthread_equal(fatal_display_thread, ::pthread_self()))
            ::pthread_kill(fatal_display_thread, write_interrupt_signal);
        write_way_back(fd);
        ::tcsetattr(fatal_input_fd, TCSANOW, &fatal_saved_mode);
    }
}

namespace {

extern "C" void restore_on_fatal_signal(int signal_number) {
    int saved_errno = errno;
    restore_terminal_at_once();
    ::signal(signal_number, SIG_DFL);
    errno = saved_errno;
    ::raise(signal_number);  // delivered once the handler returns
}

// Every real-time signal but the ones the C library keeps for itself.
template <class Each>
void for_each_fatal_signal(Each each) {
    for (int signal_number : fatal_signals) each(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        each(signal_number);
#endif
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
    if (fatal_null_fd < 0) {
        // Above the standard descriptors: were one of them closed, it would
        // otherwise take its place, and output meant for it would vanish.
        int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        fatal_null_fd = fd > STDERR_FILENO ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (fd >= 0 && fd != fatal_null_fd) ::close(fd);
    }
    struct sigaction action {};
    action.sa_handler = restore_on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;  // where the thread has one
    for_each_fatal_signal([&](int signal_number) {
        // One left ignored by whoever started the program (nohup) stays so.
        struct sigaction before {};
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            return;
        ::sigaction(signal_number, &action, nullptr);
    });
}

int fatal_signal_list(int* signals, int capacity) {
    int count = 0;
    for_each_fatal_signal([&](int signal_number) {
        if (count < capacity) signals[count] = signal_number;
        ++count;
    });
    return count;
}

namespace {

std::size_t signal_stack_size() {
    // Room for the handler's own few frames, however the system sizes its signal frames.
    std::size_t size = 64 * 1024;
#ifdef _SC_SIGSTKSZ
    long wanted = ::sysconf(_SC_SIGSTKSZ);
    if (wanted > 0 && static_cast<std::size_t>(wanted) > size)
        size = static_cast<std::size_t>(wanted);
#endif
    return size;
}

}  // namespace

alternate_signal_stack::alternate_signal_stack() {
    std::size_t size = signal_stack_size();
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, size);
        return;
    }
    memory_ = memory;
    size_ = size;
}

alternate_signal_stack::~alternate_signal_stack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory_, size_);
}

void note_display_thread(bool running) {
    if (running) fatal_display_thread = ::pthread_self();
    fatal_display_thread_running.store(running);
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
