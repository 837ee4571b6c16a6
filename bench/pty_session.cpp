/*
 * Runs a program on a pseudo-terminal, records its output with arrival times, and reads its exit
 * status and /proc figures. The constructor forks the child and starts one reader thread; drain()
 * then logs each chunk with its end offset and time and feeds the screen model, all under one
 * mutex. The waiting calls sleep on the condition variable that drain() signals, then search the
 * screen or the log. wait_exit() reaps the child, and the destructor calls it if that has not
 * happened yet.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace ravelbox::bench {

// ---- mini_screen ----

mini_screen::mini_screen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), U' ') {}

// The parser's state lives in members, so an escape sequence or a UTF-8 character split between
// two reads continues with the next call.
void mini_screen::feed(std::string_view bytes) {
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        switch (state_) {
            case state::ground:
                if (b == 0x1B) {
                    state_ = state::escape;
                } else if (b == '\r') {
                    column_ = 0;
                } else if (b == '\n') {
                    // The model does not scroll: a line feed on the last row leaves the cursor
                    // there.
                    row_ = std::min(row_ + 1, rows_ - 1);
                } else if (b == '\b') {
                    column_ = std::max(column_ - 1, 0);
                } else if (b >= 0xC0) {
                    // The lead byte gives the number of continuation bytes and, through the mask,
                    // its own payload bits. For E2 96 88, two bytes are left and the mask 0x0F
                    // keeps 2; the next bytes make it 0x96, then 0x2588.
                    utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
                    code_point_ = b & (0x3F >> utf8_left_);
                    state_ = state::utf8;
                } else if (b >= 0x20 && b != 0x7F) {
                    put(b);
                }
                break;
            case state::utf8:
                code_point_ = (code_point_ << 6) | (b & 0x3F);
                if (--utf8_left_ == 0) {
                    put(code_point_);
                    state_ = state::ground;
                }
                break;
            case state::escape:
                if (b == '[') {
                    params_.clear();
                    state_ = state::csi;
                } else {
                    state_ = state::ground;  // two-byte sequences change nothing we model
                }
                break;
            case state::csi:
                // Bytes from 0x40 to 0x7E end a CSI sequence; those before are parameters, kept as
                // text until csi() splits them.
                if (b >= 0x40 && b <= 0x7E) {
                    csi(static_cast<char>(b));
                    state_ = state::ground;
                } else {
                    params_.push_back(static_cast<char>(b));
                }
                break;
        }
    }
}

void mini_screen::put(char32_t c) {
    // column_ may equal columns_ after the last cell of a row is written. The wrap waits for the
    // next character, so a full row followed by CR LF does not skip a line.
    if (column_ >= columns_) {  // pending wrap
        column_ = 0;
        row_ = std::min(row_ + 1, rows_ - 1);
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = c;
    ++column_;
}

// A missing parameter and an explicit 0 both give the fallback, so ESC[H and ESC[0;0H both go to
// the top left cell.
int mini_screen::param(std::size_t i, int fallback) const {
    return i < numbers_.size() && numbers_[i] > 0 ? numbers_[i] : fallback;
}

void mini_screen::csi(char final_byte) {
    if (!params_.empty() && params_[0] == '?') return;  // private modes
    numbers_.clear();
    std::stringstream in(params_);
    std::string part;
    while (std::getline(in, part, ';'))
        numbers_.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    // Clamping also ends a pending wrap: on 80 columns, column 80 becomes 79 after a cursor move.
    auto clamp_cursor = [this] {
        row_ = std::clamp(row_, 0, rows_ - 1);
        column_ = std::clamp(column_, 0, columns_ - 1);
    };
    auto blank = [this](int from, int to) {
        for (int i = from; i < to; ++i) cells_[static_cast<std::size_t>(i)] = U' ';
    };
    // With a wrap pending, the cursor counts as being on the last cell, so an erase does not start
    // in the next row.
    int here = row_ * columns_ + std::min(column_, columns_ - 1);
    switch (final_byte) {
        case 'H':
        case 'f':
            row_ = param(0, 1) - 1;
            column_ = param(1, 1) - 1;
            clamp_cursor();
            break;
        case 'A':
            row_ -= param(0, 1);
            clamp_cursor();
            break;
        case 'B':
            row_ += param(0, 1);
            clamp_cursor();
            break;
        case 'C':
            column_ += param(0, 1);
            clamp_cursor();
            break;
        case 'D':
            column_ -= param(0, 1);
            clamp_cursor();
            break;
        case 'G':
            column_ = param(0, 1) - 1;
            clamp_cursor();
            break;
        case 'd':
            row_ = param(0, 1) - 1;
            clamp_cursor();
            break;
        case 'J': {
            int mode = numbers_.empty() ? 0 : numbers_[0];
            if (mode == 0) blank(here, rows_ * columns_);
            // blank() leaves out its end index, hence the + 1: modes 1 of J and K erase the
            // cursor's cell too.
            if (mode == 1) blank(0, here + 1);
            if (mode >= 2) blank(0, rows_ * columns_);
            break;
        }
        case 'K': {
            int mode = numbers_.empty() ? 0 : numbers_[0];
            int line = row_ * columns_;
            if (mode == 0) blank(here, line + columns_);
            if (mode == 1) blank(line, here + 1);
            if (mode == 2) blank(line, line + columns_);
            break;
        }
        case 'X':
            // Erasing stops at the end of the row: from column 78 of 80, a count of 5 blanks
            // columns 78 and 79 only.
            blank(here, std::min(here + param(0, 1), row_ * columns_ + columns_));
            break;
        default:
            break;
    }
}

// One char per cell keeps an index into the text equal to the column.
std::string mini_screen::row_text(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
        char32_t cp = cells_[static_cast<std::size_t>(row * columns_ + c)];
        text.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
    return text;
}

// Rows are searched one at a time, so a text that wraps onto the next row is not found.
bool mini_screen::shows(std::string_view text) const {
    for (int r = 0; r < rows_; ++r)
        if (row_text(r).find(text) != std::string::npos) return true;
    return false;
}

// ---- pty_session ----

pty_session::pty_session(const std::string& program, const std::vector<std::string>& args, int rows,
                         int columns)
    : screen_(rows, columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The environment and arguments are built before the fork, leaving the child nothing to do but
    // execve.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("TERM=") || entry.starts_with("COLORTERM=")) continue;
        env_text.emplace_back(entry);
    }
    env_text.emplace_back("TERM=xterm-256color");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken only once env_text is complete, since a growing vector would move its
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Taken before the fork, so times measured from it include process creation and exec.
    started_ = bench_clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent; wait_exit() then reports exit code 127.
        _exit(127);
    }
    reader_ = std::thread([this] { drain(); });
}

// The order matters: the child's end lets the blocked read return, the join then waits for the
// reader, and only after that is its descriptor closed.
pty_session::~pty_session() {
    if (!reaped_) wait_exit(std::chrono::milliseconds(2000));
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
}

void pty_session::drain() {
    char buffer[65536];
    for (;;) {
        // The read happens without the mutex, so waiters can search while no output comes. The
        // time is taken before locking, which keeps a wait for the mutex out of it.
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        auto now = bench_clock::now();
        std::lock_guard lock(mutex_);
        if (n <= 0) {  // EIO once the child has closed the slave side
            closed_ = now;
            changed_.notify_all();
            return;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        log_.append(chunk);
        // Stores the log size after the append: chunks of 100 and 50 bytes get the end offsets 100
        // and 150.
        chunks_.emplace_back(log_.size(), now);
        screen_.feed(chunk);
        changed_.notify_all();
    }
}

// A write may take only part of the keys, so the rest is offered again; an error other than EINTR
// drops what is left.
void pty_session::send(std::string_view keys) {
    while (!keys.empty()) {
        ssize_t n = write(master_, keys.data(), keys.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Takes an end offset and finds the first chunk reaching it: with ends 100 and 150, offset 100
// belongs to the first chunk and 101 to the second. The caller must hold mutex_.
bench_clock::time_point pty_session::arrival_of(std::size_t offset) const {
    auto it = std::lower_bound(chunks_.begin(), chunks_.end(), offset,
                               [](const auto& chunk, std::size_t o) { return chunk.first < o; });
    return it == chunks_.end() ? bench_clock::now() : it->second;
}

std::optional<bench_clock::time_point> pty_session::wait_for_text(
    std::string_view text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto deadline = bench_clock::now() + timeout;
    while (!screen_.shows(text)) {
        // The deadline is fixed at the start, so wake-ups for unrelated output do not extend it.
        // Once closed_ is set no more bytes can come, and waiting ends at once.
        if (closed_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Output may have arrived just as the wait timed out, so the screen is checked once
            // more under the lock.
            if (screen_.shows(text)) break;
            return std::nullopt;
        }
    }
    // The result is the arrival time of the newest chunk, not the time this thread woke.
    return chunks_.empty() ? bench_clock::now() : chunks_.back().second;
}

std::optional<bench_clock::time_point> pty_session::wait_for_bytes(
    std::string_view bytes, std::size_t from, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto deadline = bench_clock::now() + timeout;
    for (;;) {
        // Searching the whole log from `from` finds a sequence split across chunks; its time is
        // that of the chunk holding its last byte.
        std::size_t at = log_.find(bytes, from);
        if (at != std::string::npos) return arrival_of(at + bytes.size());
        if (closed_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            at = log_.find(bytes, from);
            if (at != std::string::npos) return arrival_of(at + bytes.size());
            return std::nullopt;
        }
    }
}

std::size_t pty_session::bytes_received() {
    std::lock_guard lock(mutex_);
    return log_.size();
}

std::vector<bench_clock::time_point> pty_session::arrivals_of(std::string_view bytes,
                                                              std::size_t from) {
    std::lock_guard lock(mutex_);
    std::vector<bench_clock::time_point> times;
    // Each search resumes after the previous match, so overlapping occurrences are not counted:
    // "aa" in "aaaa" gives two times.
    for (std::size_t at = log_.find(bytes, from); at != std::string::npos;
         at = log_.find(bytes, at + bytes.size()))
        times.push_back(arrival_of(at + bytes.size()));
    return times;
}

exit_status pty_session::wait_exit(std::chrono::milliseconds timeout) {
    exit_status result;
    auto deadline = bench_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes this a poll, repeated after a 200 microsecond sleep, so `at` is when the
        // exit was noticed, slightly after it happened.
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            result.status = status;
            result.at = bench_clock::now();
            reaped_ = true;
            return result;
        }
        if (bench_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result.status = status;
            result.at = bench_clock::now();
            // Keeps the destructor from waiting again for a pid that has already been collected.
            reaped_ = true;
            return result;
        }
        usleep(200);
    }
}

// Nanoseconds on a CPU, summed over the process's threads, finer than the
// clock ticks of /proc/PID/stat; and how many times a thread was put on a
// CPU (each wake-up is one).
double scheduled_seconds(pid_t pid, long& wakeups) {
    // With an error code, a task directory that cannot be opened gives -1 instead of an exception,
    // and sample_process() keeps its tick count.
    std::error_code error;
    double total = 0;
    wakeups = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0, waited = 0;
        long slices = 0;
        // A thread that ended after the listing has no readable schedstat and is left out.
        if (schedstat >> ns >> waited >> slices) {
            total += ns / 1e9;
            wakeups += slices;
        }
    }
    return error ? -1 : total;
}

// Call it before wait_exit() reaps the child: without the /proc entries the fields stay 0.
process_sample sample_process(pid_t pid) {
    process_sample sample;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        // The text after ") " starts at field 3 of stat, so counting starts there. With 100 ticks
        // a second, utime 150 and stime 50 give 2 seconds.
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) {
                stime = std::stoul(field);
                break;
            }
        }
        sample.cpu_seconds =
            static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    double scheduled = scheduled_seconds(pid, sample.wakeups);
    if (scheduled > 0) sample.cpu_seconds = scheduled;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Both labels are six characters long; atol skips the blanks after them and stops before
        // the unit.
        if (line.starts_with("VmRSS:")) sample.rss_kib = std::atol(line.c_str() + 6);
        if (line.starts_with("VmHWM:")) sample.hwm_kib = std::atol(line.c_str() + 6);
    }
    return sample;
}

}  // namespace ravelbox::bench
