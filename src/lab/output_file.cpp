#include "lab/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace ravelbox::lab {

namespace {

// The temporary file being written, for the signal handler: a fixed buffer,
// since the handler may only call async-signal-safe functions.
char pending_path[4096];
volatile std::sig_atomic_t pending = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
struct sigaction kept_actions[std::size(ending_signals)];

void remove_pending_and_die(int signal_number) {
    if (pending != 0) unlink(pending_path);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// A signal the user had ignored (nohup) stays ignored.
void watch_for_signals(const std::string& temporary) {
    if (temporary.size() >= sizeof pending_path) return;
    std::memcpy(pending_path, temporary.c_str(), temporary.size() + 1);
    pending = 1;
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        sigaction(ending_signals[i], nullptr, &kept_actions[i]);
        if (kept_actions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_pending_and_die;
        sigemptyset(&action.sa_mask);
        sigaction(ending_signals[i], &action, nullptr);
    }
}

void stop_watching() {
    if (pending == 0) return;
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
        sigaction(ending_signals[i], &kept_actions[i], nullptr);
    pending = 0;
}

mode_t file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

output_file::~output_file() {
    if (!to_stdout_ && fd_ >= 0) discard();
}

bool output_file::open(const std::string& path) {
    path_ = path;
    if (path.empty() || path == "-") {
        to_stdout_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("can't write ") + path + ": " + std::strerror(errno);
        return false;
    }
    temporary_ = name.data();
    watch_for_signals(temporary_);
    fchmod(fd_, file_mode());
    return true;
}

void output_file::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == sizeof buffer_) flush();
        const std::size_t n = std::min(bytes.size(), sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
    }
}

void output_file::flush() {
    std::size_t done = 0;
    while (done < used_ && error_.empty() && fd_ >= 0) {
        const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("can't write ");
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void output_file::fail(const char* what) {
    if (error_.empty())
        error_ = what + (to_stdout_ ? std::string("standard output") : path_) + ": " +
                 std::strerror(errno);
}

void output_file::discard() {
    close(fd_);
    fd_ = -1;
    unlink(temporary_.c_str());
    stop_watching();
}

bool output_file::commit() {
    if (fd_ < 0) return false;
    flush();
    if (to_stdout_) return error_.empty();
    if (error_.empty() && fsync(fd_) != 0) fail("can't write ");
    if (close(fd_) != 0) fail("can't write ");
    fd_ = -1;
    if (error_.empty() && rename(temporary_.c_str(), path_.c_str()) != 0) fail("can't write ");
    if (!error_.empty()) unlink(temporary_.c_str());
    stop_watching();
    return error_.empty();
}

}  // namespace ravelbox::lab
