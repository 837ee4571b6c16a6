#include "lab/formats/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "lab/formats/json_text.h"

namespace ravelbox::lab {

namespace {

// The temporary files being written, for the signal handler and for exit():
// fixed buffers, since the handler may only call async-signal-safe functions.
// A command has two outputs at most; a few more slots cost nothing.
struct pending_file {
    char path[PATH_MAX];
    volatile std::sig_atomic_t live;
};
pending_file pending_files[8];
int live_count = 0;

// Every signal whose default action ends the process and that can be caught;
// the real-time signals are added at run time.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGPROF, SIGIO,   SIGVTALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
bool installed[NSIG];

void remove_pending() {
    for (pending_file& file : pending_files)
        if (file.live != 0) unlink(file.path);
}

void remove_pending_and_die(int signal_number) {
    remove_pending();
    signal(signal_number, SIG_DFL);
    raise(signal_number);  // delivered, by default, when the handler returns
}

template <class Each>
void for_each_ending_signal(Each each) {
    for (int s : ending_signals) each(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

// Only where the signal would end the lab anyway: one the user had ignored
// (nohup) stays ignored, and a handler someone else set is left alone.
void install_handlers() {
    for_each_ending_signal([](int s) {
        struct sigaction kept {};
        if (sigaction(s, nullptr, &kept) != 0 || kept.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = remove_pending_and_die;
        sigemptyset(&action.sa_mask);
        installed[s] = sigaction(s, &action, nullptr) == 0;
    });
}

void restore_handlers() {
    for_each_ending_signal([](int s) {
        if (!installed[s]) return;
        signal(s, SIG_DFL);
        installed[s] = false;
    });
}

// A slot for the temporary file, or -1 when its name is too long to keep.
int watch(const std::string& temporary) {
    static const bool at_exit = std::atexit(remove_pending) == 0;
    (void)at_exit;
    if (temporary.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(pending_files)); ++i) {
        pending_file& file = pending_files[i];
        if (file.live != 0) continue;
        std::memcpy(file.path, temporary.c_str(), temporary.size() + 1);
        file.live = 1;
        if (live_count++ == 0) install_handlers();
        return i;
    }
    return -1;
}

void stop_watching(int slot) {
    if (slot < 0) return;
    pending_files[slot].live = 0;
    if (--live_count == 0) restore_handlers();
}

// No signal between making the temporary file and noting it down.
class signals_held {
  public:
    signals_held() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &kept_);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &kept_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

  private:
    sigset_t kept_;
};

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The name a write through `path` reaches: its symbolic links followed to
// the last one's target, which may not exist yet. False, with errno set, on
// a loop or a link that cannot be read.
bool final_name(std::string path, std::string& name) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            name = path;
            return true;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || n == sizeof target) {
            if (n >= 0) errno = ENAMETOOLONG;
            return false;
        }
        std::string next(target, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    errno = ELOOP;
    return false;
}

// Renaming a new file into place keeps what the old one had only when the
// old one is the user's own and has no other name.
bool replaceable(const struct stat& st) {
    return st.st_uid == geteuid() && st.st_nlink == 1;
}

struct file_key {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // when it does not exist yet: in the folder of device and inode
};

file_key key_of(const std::string& path) {
    file_key key;
    struct stat st {};
    if (path.empty() || path == "-") {
        if (fstat(STDOUT_FILENO, &st) != 0) return key;
    } else if (stat(path.c_str(), &st) != 0) {
        std::string target;
        if (!final_name(path, target)) target = path;
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        key.name = slash == std::string::npos ? target : target.substr(slash + 1);
        if (stat(folder.c_str(), &st) != 0) key.name = target;
        key.device = st.st_dev;
        key.inode = st.st_ino;
        return key;
    }
    key.exists = true;
    key.device = st.st_dev;
    key.inode = st.st_ino;
    return key;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    const file_key x = key_of(a);
    const file_key y = key_of(b);
    return x.exists == y.exists && x.device == y.device && x.inode == y.inode && x.name == y.name;
}

output_file::~output_file() {
    if (way_ != way::standard_output && fd_ >= 0) discard();
}

bool output_file::refuse() {
    error_ = "can't write " + visible_text(path_) + ": " + std::strerror(errno);
    return false;
}

bool output_file::terminal() const {
    return fd_ >= 0 && isatty(fd_) == 1;
}

bool output_file::open(const std::string& path) {
    path_ = path;
    if (path.empty() || path == "-") {
        way_ = way::standard_output;
        fd_ = STDOUT_FILENO;
        return true;
    }
    // The kernel follows the links for what stands there, /proc's own among
    // them (/dev/stdout), whose targets are no names to write beside.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !final_name(path, target_)) return refuse();
        return open_replacement(nullptr) || refuse();
    }
    target_ = path;
    // A terminal, a FIFO, a device: what the user means is a write into it.
    if (!S_ISREG(st.st_mode)) return open_in_place(false);
    // Opened first as the shell would, so that a file the user may not
    // write is refused whatever the folder allows.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse();
    ::close(fd);
    // Replaced under the last link's name, when that name is this file.
    std::string last;
    struct stat at {};
    if (replaceable(st) && final_name(path, last) && stat(last.c_str(), &at) == 0 &&
        at.st_dev == st.st_dev && at.st_ino == st.st_ino) {
        target_ = last;
        if (open_replacement(&st)) return true;
        target_ = path;
    }
    return open_in_place(true);
}

bool output_file::open_replacement(const struct stat* existing) {
    std::vector<char> name(target_.begin(), target_.end());
    for (char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    {
        const signals_held held;
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return false;
        temporary_ = name.data();
        slot_ = watch(temporary_);
    }
    way_ = way::replaced;
    if (existing == nullptr) {
        fchmod(fd_, new_file_mode());
        return true;
    }
    // The old file's group where the user may give it; otherwise it is
    // written in place, which keeps everything.
    struct stat made {};
    const bool group_kept = fstat(fd_, &made) == 0 && (made.st_gid == existing->st_gid ||
                                                       fchown(fd_, -1, existing->st_gid) == 0);
    if (!group_kept || fchmod(fd_, existing->st_mode & 07777) != 0) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
    }
    return true;
}

bool output_file::open_in_place(bool regular) {
    // Not emptied yet: a file keeps its old bytes until there are new ones.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return refuse();
    way_ = way::in_place;
    regular_ = regular;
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
    if (regular_ && !emptied_ && fd_ >= 0 && error_.empty()) {
        emptied_ = true;
        if (ftruncate(fd_, 0) != 0) fail("can't write ");
    }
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
        error_ = what + (way_ == way::standard_output ? "standard output" : visible_text(path_)) +
                 ": " + std::strerror(errno);
}

void output_file::discard() {
    close(fd_);
    fd_ = -1;
    if (way_ != way::replaced) return;
    unlink(temporary_.c_str());
    stop_watching(slot_);
    slot_ = -1;
}

bool output_file::commit() {
    if (fd_ < 0) return false;
    flush();
    if (way_ == way::standard_output) return error_.empty();
    const bool on_disk = way_ == way::replaced || regular_;
    if (error_.empty() && on_disk && fsync(fd_) != 0) fail("can't write ");
    if (close(fd_) != 0) fail("can't write ");
    fd_ = -1;
    if (way_ == way::replaced) {
        if (error_.empty() && rename(temporary_.c_str(), target_.c_str()) != 0)
            fail("can't write ");
        if (!error_.empty()) unlink(temporary_.c_str());
        stop_watching(slot_);
        slot_ = -1;
    }
    return error_.empty();
}

}  // namespace ravelbox::lab
