#include "terminal/host.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "pc/devices/interrupts.h"
#include "pc/devices/keyboard.h"
#include "pc/devices/video.h"

namespace ravelbox {

namespace {

// False, with errno set, when not all of it was written.
bool write_whole(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One line on standard error, pieced together without allocating: it may
// have to tell that memory ran out.
void complain(const char* what, const char* why) {
    for (const char* part : {"ravelbox: ", what, ": ", why, "\n"}) write_whole(STDERR_FILENO, part);
}

[[noreturn]] void cannot_start(const char* what, int error) {
    complain(what, std::strerror(error));
    std::_Exit(2);
}

[[noreturn]] void end_on_uncaught_exception() {
    restore_terminal_at_once();
    const char* why = "unexpected end";
    try {
        if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        why = std::strerror(ENOMEM);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    complain("stopped", why);
    std::_Exit(2);
}

}  // namespace

host_machine::host_machine(terminal_output output) : output_(output) {
    previous_terminate_ = std::set_terminate(end_on_uncaught_exception);
    take_session_signals();  // handled by the signal thread, blocked everywhere else
    int error = start_thread(signal_thread_, [this] { handle_signals(); });
    if (error == 0) error = thread_start_error([this] { timer_.start(); });
    if (error != 0) cannot_start("can't start a thread", error);
    install_machine(this);
}

host_machine::~host_machine() {
    leave_text_mode();
    timer_.stop();
    post(request::quit);
    signal_thread_.join();
    install_machine(nullptr);
    std::set_terminate(previous_terminate_);
}

const terminal_colours& host_machine::colours() const {
    if (!colours_) colours_ = look_up_terminal_colours();
    return *colours_;
}

display_adapter host_machine::adapter() const {
    bool colour_terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && colours().shown;
    return colour_terminal ? display_adapter::vga : display_adapter::monochrome;
}

bool host_machine::enter_text_mode() {
    std::lock_guard lock(mode_mutex_);
    if (in_text_mode_) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    int columns = 0;
    int rows = 0;
    if (terminal_size(STDOUT_FILENO, columns, rows) &&
        (columns < screen_columns || rows < screen_rows)) {
        write_whole(STDERR_FILENO, "ravelbox: terminal is " + std::to_string(columns) + "x" +
                                       std::to_string(rows) + "; 80x25 or larger is needed\n");
        return false;
    }
    colours();  // terminfo read here, while the terminal is still as it was
    switch (session_.open(output_)) {
        case terminal_session::failure::raw_mode:
            return false;
        case terminal_session::failure::output:
            complain("can't open the terminal", std::strerror(errno));
            return false;
        case terminal_session::failure::none:
            break;
    }
    if (!start_devices()) {
        session_.close();
        return false;
    }
    in_text_mode_ = true;
    return true;
}

// The keyboard first: it is the one that needs descriptors, and failing
// there leaves the screen untouched.
bool host_machine::start_devices() {
    int error = keyboard_.start(STDIN_FILENO, signal_characters_of(session_.saved_mode()),
                                {.bell = [this] { display_.ring_bell(); },
                                 .input_ended = [this] { post(request::input_ended); },
                                 .suspend = [] { ::kill(::getpid(), SIGTSTP); },
                                 .covered = [this] { return display_.covered(); }});
    if (error != 0) {
        complain("can't start the keyboard", std::strerror(error));
        return false;
    }
    error = display_.start(session_.output(), colours().mode);
    if (error != 0) {
        keyboard_.stop();
        complain("can't start the display", std::strerror(error));
        return false;
    }
    return true;
}

void host_machine::leave_text_mode() {
    std::lock_guard lock(mode_mutex_);
    if (!in_text_mode_) return;
    keyboard_.stop();
    display_.stop();  // the last frame, then the screen as it was
    session_.close();
    in_text_mode_ = false;
}

// Nothing reads the tick counter while the program waits for a key, so the
// timer sleeps meanwhile and gives the ticks it owes before the program goes
// on: an idle menu wakes no thread at all.
key_word host_machine::wait_key() {
    key_word key = 0;
    if (!keyboard_buffer.try_pop(key)) {
        timer_.pause();
        key = keyboard_buffer.pop_wait();
        timer_.resume();
    }
    keyboard_.refill();
    return key;
}

void host_machine::delay(int units) {
    if (units <= 0) return;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::time_point(std::chrono::nanoseconds(pause_ends_.next(
        now_ns(), std::chrono::nanoseconds(std::chrono::milliseconds(units)).count())));
    // Sleep for the bulk; the scheduler's wake-up is too coarse for the rest.
    std::this_thread::sleep_until(deadline - std::chrono::microseconds(100));
    while (clock::now() < deadline) {
    }
}

std::int64_t host_machine::now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void host_machine::sleep_until_ns(std::int64_t deadline) {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
}

void host_machine::write_message(std::string_view text) {
    if (!write_whole(STDOUT_FILENO, text) && message_error_ == 0) message_error_ = errno;
}

// A message that did not reach standard output (a full disk, a closed
// descriptor) is a failure, whatever the program meant to end with.
void host_machine::terminate(int exit_code) {
    leave_text_mode();
    timer_.stop();
    if (message_error_ != 0) {
        complain("can't write standard output", std::strerror(message_error_));
        if (exit_code == 0) exit_code = 1;
    }
    std::exit(exit_code);
}

void host_machine::post(request r) {
    request_.store(r);
    pthread_kill(signal_thread_.native_handle(), SIGUSR1);
}

void host_machine::handle_signals() {
    const sigset_t set = session_signals();
    for (;;) {
        int signal_number = 0;
        if (sigwait(&set, &signal_number) != 0) continue;
        switch (signal_number) {
            case SIGWINCH:
                display_.redraw();
                break;
            case SIGINT:
                raise_interrupt(interrupt::ctrl_break);
                break;  // kill -INT: Ctrl-Break
            case SIGTSTP:
                stop_for_suspend();
                break;
            case SIGCONT:
                continue_after_stop();
                break;
            case SIGUSR1:
                switch (request_.exchange(request::none)) {
                    case request::quit:
                        return;
                    case request::input_ended:
                        leave_text_mode();
                        timer_.stop();
                        std::_Exit(1);  // the terminal is gone: an orderly end
                    case request::none:
                        break;
                }
                break;
            default:
                die_of(signal_number);  // SIGTERM, SIGHUP, SIGQUIT
        }
    }
}

void host_machine::die_of(int signal_number) {
    leave_text_mode();
    timer_.stop();
    end_by_signal(signal_number);
}

void host_machine::stop_for_suspend() {
    {
        std::lock_guard lock(mode_mutex_);
        if (in_text_mode_) {
            display_.suspend();
            session_.release();
        }
    }
    stop_job();
    continue_after_stop();
}

// After a stop the shell has had the terminal: raw mode and the alternate
// screen again, and the whole screen drawn.
void host_machine::continue_after_stop() {
    std::lock_guard lock(mode_mutex_);
    if (!in_text_mode_) return;
    session_.retake();
    display_.resume();
}

}  // namespace ravelbox
