// The real program on a pseudo-terminal, as a user's terminal would run it:
// the child gets the slave side as its controlling terminal, a thread drains
// the master side and keeps every byte with the time it arrived, and a small
// screen model replays the bytes so that a driver can wait for a text to be
// on the screen.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ravelbox::bench {

using bench_clock = std::chrono::steady_clock;

// Just enough of a terminal to tell what is on the screen: printable UTF-8,
// CR, LF, BS and the CSI cursor and erase sequences; everything else is
// ignored. Each cell keeps one code point.
class mini_screen {
  public:
    mini_screen(int rows, int columns);
    void feed(std::string_view bytes);
    // The row as text, non-ASCII code points as '?'.
    std::string row_text(int row) const;
    bool shows(std::string_view text) const;

  private:
    void put(char32_t c);
    void csi(char final_byte);
    int param(std::size_t i, int fallback) const;

    int rows_, columns_;
    std::vector<char32_t> cells_;
    int row_ = 0, column_ = 0;
    enum class state { ground, escape, csi, utf8 } state_ = state::ground;
    std::string params_;
    std::vector<int> numbers_;
    char32_t code_point_ = 0;
    int utf8_left_ = 0;
};

struct exit_status {
    int status = -1;  // as from waitpid
    bench_clock::time_point at;
};

class pty_session {
  public:
    // Forks and execs `program` with `args` on a new pseudo-terminal of the
    // given size; TERM is set to xterm-256color and COLORTERM removed, so the
    // program draws in 16 colours.
    pty_session(const std::string& program, const std::vector<std::string>& args, int rows = 25,
                int columns = 80);
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    pid_t pid() const { return pid_; }
    bench_clock::time_point started() const { return started_; }

    void send(std::string_view keys);

    // When `text` first stood on the screen, or nothing after `timeout`.
    std::optional<bench_clock::time_point> wait_for_text(std::string_view text,
                                                         std::chrono::milliseconds timeout);
    // When the byte sequence first arrived at or after byte offset `from`.
    std::optional<bench_clock::time_point> wait_for_bytes(std::string_view bytes, std::size_t from,
                                                          std::chrono::milliseconds timeout);
    std::size_t bytes_received();
    // The arrival times of every occurrence of `bytes` from offset `from` on.
    std::vector<bench_clock::time_point> arrivals_of(std::string_view bytes, std::size_t from);

    // Waits for the child to end (killing it after `timeout`).
    exit_status wait_exit(std::chrono::milliseconds timeout);

  private:
    void drain();
    bench_clock::time_point arrival_of(std::size_t offset) const;

    pid_t pid_ = -1;
    int master_ = -1;
    bench_clock::time_point started_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string log_;
    // (end offset of a chunk, the time it arrived), in order.
    std::vector<std::pair<std::size_t, bench_clock::time_point>> chunks_;
    mini_screen screen_{25, 80};
    std::optional<bench_clock::time_point> closed_;
    bool reaped_ = false;
};

// What /proc tells about a process.
struct process_sample {
    double cpu_seconds = 0;  // user + system
    long rss_kib = 0;        // VmRSS
    long hwm_kib = 0;        // VmHWM, the peak
    long wakeups = 0;        // times one of its threads was put on a CPU (schedstat)
};
process_sample sample_process(pid_t pid);

}  // namespace ravelbox::bench
