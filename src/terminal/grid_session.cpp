#include "terminal/grid_session.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ravelbox {

session_signal_reader::session_signal_reader() : before_(take_session_signals()) {
    const sigset_t set = session_signals();
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

session_signal_reader::~session_signal_reader() {
    if (fd_ >= 0) ::close(fd_);
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int session_signal_reader::next() const {
    signalfd_siginfo info{};
    if (::read(fd_, &info, sizeof info) != sizeof info) return 0;
    return static_cast<int>(info.ssi_signo);
}

bool grid_session::open(std::string& why) {
    switch (session_.open(terminal_output::reopened)) {
        case terminal_session::failure::raw_mode:
            why = "can't put the terminal in raw mode";
            return false;
        case terminal_session::failure::output:
            why = std::string("can't open the terminal: ") + std::strerror(errno);
            return false;
        case terminal_session::failure::none:
            break;
    }
    writer_.reset(session_.output());
    enter();
    return true;
}

// After what the terminal has not taken yet, if anything (a continue without
// a stop before it): a frame cut short would leave it inside a sequence.
void grid_session::enter() {
    writer_.wait_forever();
    pending_ += enter_screen_bytes;
    front_.forget();
}

void grid_session::leave_screen() {
    writer_.give_up_after(grid_leave_grace);
    writer_.leave_screen(pending_);
    pending_.clear();
}

void grid_session::leave() {
    if (!session_.is_open()) return;
    leave_screen();
    session_.close();
}

void grid_session::stop_job() {
    leave_screen();
    session_.release();
    ravelbox::stop_job();
    continued();
}

void grid_session::continued() {
    session_.retake();
    enter();
}

cell_grid& grid_session::grid() {
    int columns = 80, rows = 25;
    terminal_size(session_.output(), columns, rows);
    if (back_.columns != columns || back_.rows != rows) back_.resize(columns, rows);
    return back_;
}

bool grid_session::send_frame() {
    const std::size_t before = pending_.size();
    encode_grid(front_, back_, {}, mode_, pending_);
    if (pending_.size() == before) return false;
    flush();
    return true;
}

void grid_session::flush() {
    if (!writer_.write_ready(pending_)) gone_ = true;
}

}  // namespace ravelbox
