#include "lab/watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "terminal/colour_depth.h"
#include "terminal/display_device.h"
#include "terminal/frame_pacer.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard_device.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_writer.h"

namespace ravelbox::lab {

namespace {

// The signals the view turns into what they mean here, through a pipe that
// the loop polls beside the terminal.
int signal_pipe[2] = {-1, -1};

extern "C" void note_signal(int signal_number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int watched_signals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

class watch_terminal {
  public:
    bool open(std::string& why);
    void close();
    void suspend();
    void resume();
    [[noreturn]] void die_of(int signal_number);

    int output = -1;
    termios saved{};
    terminal_writer writer;

  private:
    bool raw_ = false;
};

bool watch_terminal::open(std::string& why) {
    install_fatal_signal_handlers();
    if (::pipe(signal_pipe) != 0) {
        why = std::string("can't make a pipe: ") + std::strerror(errno);
        return false;
    }
    for (int fd : signal_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!enter_raw_mode(STDIN_FILENO, saved)) {
        why = "can't put the terminal in raw mode";
        return false;
    }
    raw_ = true;
    output = open_terminal_output();
    if (output < 0) {
        why = std::string("can't open the terminal: ") + std::strerror(errno);
        restore_mode(STDIN_FILENO, saved);
        raw_ = false;
        return false;
    }
    writer.reset(output);
    install_write_interrupt();
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (int s : watched_signals) ::sigaction(s, &action, nullptr);
    arm_fatal_restore(output, STDIN_FILENO, saved);
    writer.write_all(enter_screen_bytes);
    return true;
}

void watch_terminal::close() {
    if (!raw_) return;
    writer.give_up_after(exit_grace);
    std::string out;
    writer.leave_screen(out);
    disarm_fatal_restore();
    restore_mode(STDIN_FILENO, saved);
    ::close(output);
    raw_ = false;
}

// As for the program: the terminal as it was while the job is stopped.
void watch_terminal::suspend() {
    writer.write_all(leave_screen_bytes);
    disarm_fatal_restore();
    restore_mode(STDIN_FILENO, saved);
    ::signal(SIGTSTP, SIG_DFL);
    ::kill(0, SIGTSTP);  // stopped here until continued
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    resume();
}

void watch_terminal::resume() {
    reapply_raw_mode(STDIN_FILENO, saved);
    arm_fatal_restore(output, STDIN_FILENO, saved);
    writer.write_all(enter_screen_bytes);
}

void watch_terminal::die_of(int signal_number) {
    close();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    std::_Exit(128 + signal_number);
}

int say(const std::string& message) {
    std::fprintf(stderr, "ravelbox-lab: watch: %s\n", message.c_str());
    return 2;
}

}  // namespace

int run_watch(const watch_request& request, const page_image& page) {
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)
        return say("standard input and output must be a terminal");
    const terminal_colours colours = look_up_terminal_colours();
    watch_model model(request, page);
    watch_terminal term;
    std::string why;
    if (!term.open(why)) return say(why);

    using clock = std::chrono::steady_clock;
    key_decoder decoder(signal_characters_of(term.saved));
    std::vector<key_event> events;
    frame_pacer pacer;
    grid_terminal_view front;
    cell_grid back;
    std::string out;
    bool changed = true;
    std::uint64_t generation = 1;
    auto last_tick = clock::now();
    int status = -1;

    while (status < 0) {
        const auto now = clock::now();
        const bool moving = model.playing() && !model.all_done();
        const display_news news{generation, changed, changed, moving};
        const auto look = pacer.next_look(now, news, false);
        if (look <= now) {
            if (moving) model.advance(now - last_tick);
            last_tick = now;
            int columns = 80, rows = 25;
            terminal_size(term.output, columns, rows);
            rows = std::min(rows, max_grid_rows);
            if (back.columns != columns || back.rows != rows) back.resize(columns, rows);
            model.draw(back);
            out.clear();
            encode_grid(front, back, {}, colours.mode, out);
            if (!out.empty()) term.writer.write_all(out);
            pacer.looked(now, !out.empty());
            changed = false;
            continue;
        }
        if (!model.playing()) last_tick = now;
        int timeout = -1;
        if (look != clock::time_point::max())
            timeout = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(look - now).count() + 1);
        if (decoder.pending() && (timeout < 0 || timeout > key_decoder::escape_timeout_ms))
            timeout = key_decoder::escape_timeout_ms;
        pollfd fds[2] = {
            {STDIN_FILENO,   POLLIN, 0},
            {signal_pipe[0], POLLIN, 0}
        };
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) break;
        events.clear();
        if (ready == 0 && decoder.pending()) decoder.timeout(events);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                status = 1;  // the terminal is gone
                break;
            }
            if (n > 0) decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
        }
        for (const key_event& e : events) {
            if (e.action == key_action::ctrl_break) status = 0;
            if (e.action == key_action::suspend) {
                term.suspend();
                front.forget();
                last_tick = clock::now();  // a stopped job's time is not the run's
            }
            if (e.action != key_action::key) continue;
            if (const watch_key_row* k = find_watch_key(e.key); k && !model.act(k->action))
                status = 0;
            if (model.playing()) last_tick = std::min(last_tick, clock::now());
        }
        if (!events.empty()) changed = true, ++generation;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            unsigned char signals[16];
            const ssize_t n = ::read(signal_pipe[0], signals, sizeof signals);
            for (ssize_t i = 0; i < n; ++i) {
                switch (signals[i]) {
                    case SIGWINCH:
                        break;
                    case SIGCONT:  // after a stop from outside too: the shell has had the terminal
                        term.resume();
                        last_tick = clock::now();
                        break;
                    case SIGTSTP:
                        term.suspend();
                        last_tick = clock::now();
                        break;
                    case SIGINT:
                        status = 0;
                        break;
                    default:
                        term.die_of(signals[i]);
                }
                front.forget();
                changed = true, ++generation;
            }
        }
    }
    term.close();
    return status < 0 ? 1 : status;
}

}  // namespace ravelbox::lab
