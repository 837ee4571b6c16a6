#include "lab/view/watch.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "terminal/colour_depth.h"
#include "terminal/frame_pacer.h"
#include "terminal/grid_session.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard_device.h"

namespace ravelbox::lab {

namespace {

using clock = std::chrono::steady_clock;

int say(const std::string& message) {
    std::fprintf(stderr, "ravelbox-lab: watch: %s\n", message.c_str());
    return 2;
}

// The loop: a frame when the pacer says so and the terminal has taken the
// last one, then a wait for a key, a signal, room on the terminal or the
// next frame.
class watch_loop {
  public:
    watch_loop(watch_model& model, grid_session& screen, const session_signal_reader& signals)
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
    grid_session& screen_;
    const session_signal_reader& signals_;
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
        if ((fds_[2].revents & POLLOUT) != 0) screen_.flush();
        if (screen_.gone()) status_ = 1;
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
        model_.draw(screen_.grid());
        const bool sent = screen_.send_frame();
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
    const session_signal_reader signals;  // before any thread the model may start
    if (signals.fd() < 0) return say(std::string("can't read signals: ") + std::strerror(errno));
    const terminal_colours colours = look_up_terminal_colours();
    watch_model model(request, page);
    grid_session screen(colours.mode);
    std::string why;
    if (!screen.open(why)) return say(why);
    const restore_on_terminate restore;
    return watch_loop(model, screen, signals).run();
}

}  // namespace ravelbox::lab
