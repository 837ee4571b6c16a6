// A pseudo-terminal (80x25 unless told) whose master side a thread drains,
// as a fast terminal emulator would, unless told to stop reading (a terminal
// that does not keep up). The slave side is what the program under test gets.
// Drained with its transcript kept, every byte is kept with the time it
// arrived and replayed on a virtual terminal, so that a driver can wait for a
// text to stand on the screen or for bytes to arrive.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/virtual_terminal.h"

namespace ravelbox {

using pty_clock = std::chrono::steady_clock;

class pty_terminal {
  public:
    explicit pty_terminal(unsigned short columns = 80, unsigned short rows = 25);
    ~pty_terminal();
    pty_terminal(const pty_terminal&) = delete;
    pty_terminal& operator=(const pty_terminal&) = delete;

    enum class keeping {
        tail,        // the last few KiB
        transcript,  // everything, timed, and the screen it draws
    };
    void start_draining(keeping kept = keeping::tail);
    void stop_draining();
    // Stops the drain thread, then reads whatever the master side still holds
    // (reading or not) until it is empty: once the child has been reaped,
    // everything it wrote has been received. Nothing is read after.
    void settle();
    // Sets `reading` false and returns once the drain thread has seen it:
    // from then on `received` stays as it is until `reading` is true again.
    void stop_reading();

    // The keys, all of them, to whoever reads the slave side.
    void type(std::string_view bytes) const;
    // The slave side's mode: what the shell gets back.
    termios mode() const;
    std::string last_output();
    // Closes this process's copy of the slave side, once a child holds its
    // own: the master then reads the end as soon as the child has gone,
    // which ends every wait below at once.
    void release_slave();

    // With the transcript kept. When `text` first stood on the screen, or
    // nothing after `limit` (or once the terminal has closed).
    std::optional<pty_clock::time_point> wait_for_text(std::string_view text,
                                                       std::chrono::milliseconds limit);
    // With the transcript kept: row `r` of the screen as it stands, as text.
    std::string screen_row(int r);
    // When the byte sequence first arrived whole at or after byte `from`.
    std::optional<pty_clock::time_point> wait_for_bytes(std::string_view bytes, std::size_t from,
                                                        std::chrono::milliseconds limit);
    // The arrival of every occurrence of `bytes` from byte `from` on.
    std::vector<pty_clock::time_point> arrivals_of(std::string_view bytes, std::size_t from);
    std::size_t bytes_received() const { return static_cast<std::size_t>(received.load()); }

    int master = -1;
    int slave = -1;
    std::atomic<bool> reading{true};
    std::atomic<long> received{0};

  private:
    void drain();
    void take(std::string_view bytes, pty_clock::time_point now);
    pty_clock::time_point arrival_of(std::size_t end) const;

    unsigned short columns_;
    unsigned short rows_;
    std::atomic<bool> draining_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string tail_;
    bool closed_ = false;
    // Each time the drain thread sees `reading` false it counts one, and reads
    // nothing until it sees it true.
    long pauses_seen_ = 0;
    // The transcript: every byte, the end offset of each read with the time
    // it was made, and the screen.
    std::string log_;
    std::vector<std::pair<std::size_t, pty_clock::time_point>> reads_;
    std::optional<testing::virtual_terminal> screen_;
};

}  // namespace ravelbox
