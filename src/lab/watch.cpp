#include "lab/watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "terminal/colour_depth.h"
#include "terminal/frame_pacer.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard_device.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_session.h"
#include "terminal/terminal_writer.h"

namespace ravelbox::lab {

namespace {

using clock = std::chrono::steady_clock;

// Leaving, what the terminal has not taken of the last frame gets this long,
// then is dropped, and the way back alone gets way_back_grace: a stalled
// terminal holds the watch up less than half a second.
constexpr auto leave_grace = way_back_grace;

// Returns the exit status for a view that never started, so callers can report and return in one
// line.
int say(const std::string& message) {
    std::fprintf(stderr, "ravelbox-lab: watch: %s\n", message.c_str());
    return 2;
}

// The session's signals, taken by the watch's own loop: blocked while it
// runs and read beside the terminal, so that none waits on a write.
class signal_reader {
  public:
    signal_reader() : before_(take_session_signals()) {
        const sigset_t set = session_signals();
        fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~signal_reader() {
        if (fd_ >= 0) ::close(fd_);
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    signal_reader(const signal_reader&) = delete;
    signal_reader& operator=(const signal_reader&) = delete;

    int fd() const { return fd_; }
    // The next signal taken, 0 when none waits.
    int next() const {
        signalfd_siginfo info{};
        if (::read(fd_, &info, sizeof info) != sizeof info) return 0;
        return static_cast<int>(info.ssi_signo);
    }

  private:
    sigset_t before_{};
    int fd_ = -1;
};

// The watch on the terminal: the session, the screen it draws and the frame
// the terminal has not taken yet. Left, whatever ends the watch (an
// exception too), before the terminal is given back.
class watch_screen {
  public:
    explicit watch_screen(colour_mode mode) : mode_(mode) {}
    ~watch_screen() { leave(); }
    watch_screen(const watch_screen&) = delete;
    watch_screen& operator=(const watch_screen&) = delete;

    bool open(std::string& why);
    void leave();
    void stop_job();
    void continued();
    void redraw() { front_.forget(); }

    bool idle() const { return pending_.empty(); }
    int output() const { return session_.output(); }
    const termios& saved_mode() const { return session_.saved_mode(); }
    // False when the terminal is gone.
    bool flush() { return writer_.write_ready(pending_); }
    // The model's screen as large as the terminal; false when it was the same.
    bool draw(const watch_model& model);

  private:
    void enter();
    void leave_screen();

    terminal_session session_;
    terminal_writer writer_;
    colour_mode mode_;
    grid_terminal_view front_;
    cell_grid back_;
    std::string pending_;
};

bool watch_screen::open(std::string& why) {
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

void watch_screen::enter() {
    writer_.wait_forever();
    pending_ = enter_screen_bytes;
    front_.forget();
}

void watch_screen::leave_screen() {
    writer_.give_up_after(leave_grace);
    writer_.leave_screen(pending_);
    pending_.clear();
}

void watch_screen::leave() {
    if (!session_.is_open()) return;
    leave_screen();
    session_.close();
}

// As for the program: the terminal as it was while the job is stopped.
void watch_screen::stop_job() {
    leave_screen();
    session_.release();
    ravelbox::stop_job();
    continued();
}

// After a stop the shell has had the terminal.
void watch_screen::continued() {
    session_.retake();
    enter();
}

bool watch_screen::draw(const watch_model& model) {
    int columns = 80, rows = 25;
    terminal_size(session_.output(), columns, rows);
    if (back_.columns != columns || back_.rows != rows) back_.resize(columns, rows);
    model.draw(back_);
    const std::size_t before = pending_.size();
    encode_grid(front_, back_, {}, mode_, pending_);
    return pending_.size() != before;
}

// The loop: a frame when the pacer says so and the terminal has taken the
// last one, then a wait for a key, a signal, room on the terminal or the
// next frame.
class watch_loop {
  public:
    watch_loop(watch_model& model, watch_screen& screen, const signal_reader& signals)
        : model_(model),
          screen_(screen),
          signals_(signals),
          decoder_(signal_characters_of(screen.saved_mode())) {}

    int run();

  private:
    bool moving() const { return model_.playing() && !model_.all_done(); }
    int frame_wait(clock::time_point now);
    void wait(int timeout);
    void read_keys(clock::time_point now);
    void act_on(const key_event& e);
    void take_signals();
    void news() { changed_ = true, ++generation_; }

    watch_model& model_;
    watch_screen& screen_;
    const signal_reader& signals_;
    timed_key_decoder decoder_;
    std::vector<key_event> events_;
    frame_pacer pacer_;
    bool changed_ = true;
    std::uint64_t generation_ = 1;
    clock::time_point last_tick_ = clock::now();
    pollfd fds_[3]{};
    int status_ = -1;
};

int watch_loop::run() {
    while (status_ < 0) {
        const auto now = clock::now();
        int timeout = frame_wait(now);
        if (timeout == 0) continue;
        const int keys = decoder_.wait_ms(now);
        if (keys >= 0 && (timeout < 0 || keys < timeout)) timeout = keys;
        wait(timeout);
        if ((fds_[2].revents & POLLOUT) != 0 && !screen_.flush()) status_ = 1;
        read_keys(clock::now());
        if ((fds_[1].revents & POLLIN) != 0) take_signals();
    }
    return status_;
}

// Draws the frame that is due (0 then), or says how long until the next one
// may be (-1: none is wanted, or the terminal has not taken the last).
int watch_loop::frame_wait(clock::time_point now) {
    if (!screen_.idle()) return -1;
    const display_news news{generation_, changed_, changed_, moving()};
    const auto look = pacer_.next_look(now, news, false);
    if (look <= now) {
        if (moving()) model_.advance(now - last_tick_);
        last_tick_ = now;
        const bool sent = screen_.draw(model_);
        if (sent && !screen_.flush()) status_ = 1;
        pacer_.looked(now, sent);
        changed_ = false;
        return 0;
    }
    if (!model_.playing()) last_tick_ = now;
    if (look == clock::time_point::max()) return -1;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(look - now).count() + 1);
}

void watch_loop::wait(int timeout) {
    fds_[0] = {STDIN_FILENO, POLLIN, 0};
    fds_[1] = {signals_.fd(), POLLIN, 0};
    fds_[2] = {screen_.output(), static_cast<short>(screen_.idle() ? 0 : POLLOUT), 0};
    if (::poll(fds_, 3, timeout) < 0) {
        for (pollfd& p : fds_) p.revents = 0;
        if (errno != EINTR) status_ = 1;
    }
}

void watch_loop::read_keys(clock::time_point now) {
    events_.clear();
    if ((fds_[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            status_ = 1;  // the terminal is gone
            return;
        }
        if (n > 0)
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now, events_);
    } else {
        decoder_.expire(now, events_);
    }
    for (const key_event& e : events_) act_on(e);
    if (!events_.empty()) news();
}

void watch_loop::act_on(const key_event& e) {
    if (e.action == key_action::ctrl_break) status_ = 0;
    if (e.action == key_action::suspend) {
        screen_.stop_job();
        last_tick_ = clock::now();  // a stopped job's time is not the run's
    }
    if (e.action != key_action::key) return;
    if (const watch_key_row* k = find_watch_key(e.key); k && !model_.act(k->action)) status_ = 0;
    if (model_.playing()) last_tick_ = std::min(last_tick_, clock::now());
}

void watch_loop::take_signals() {
    while (const int signal_number = signals_.next()) {
        switch (signal_number) {
            case SIGWINCH:  // the size may be the same, the screen reflowed
                screen_.redraw();
                break;
            case SIGCONT:  // after a stop from outside too: the shell has had the terminal
                screen_.continued();
                last_tick_ = clock::now();
                break;
            case SIGTSTP:
                screen_.stop_job();
                last_tick_ = clock::now();
                break;
            case SIGINT:
                status_ = 0;
                break;
            default:  // SIGTERM, SIGHUP, SIGQUIT, SIGUSR1
                screen_.leave();
                end_by_signal(signal_number);
        }
        news();
    }
}

}  // namespace

int run_watch(const watch_request& request, const page_image& page) {
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)
        return say("standard input and output must be a terminal");
    const signal_reader signals;  // before any thread the model may start
    if (signals.fd() < 0) return say(std::string("can't read signals: ") + std::strerror(errno));
    const terminal_colours colours = look_up_terminal_colours();
    watch_model model(request, page);
    watch_screen screen(colours.mode);
    std::string why;
    if (!screen.open(why)) return say(why);
    const restore_on_terminate restore;
    return watch_loop(model, screen, signals).run();
}

}  // namespace ravelbox::lab
