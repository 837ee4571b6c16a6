#include "terminal/display_device.h"

#include <chrono>

#include "pc/video.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto frame_period = std::chrono::microseconds(16667);
constexpr auto stall_grace = std::chrono::milliseconds(1000);
constexpr int max_bells_per_frame = 4;

void snapshot(screen_image& back) {
    for (int i = 0; i < screen_cells; ++i) back[i] = {peek_video(2 * i), peek_video(2 * i + 1)};
}

cursor_request bios_cursor_request() {
    cursor_request c;
    c.row = bios_cursor.row.load(std::memory_order_relaxed);
    c.column = bios_cursor.column.load(std::memory_order_relaxed);
    c.visible = bios_cursor.visible() && c.row < screen_rows && c.column < screen_columns;
    return c;
}

}  // namespace

std::string small_terminal_notice(int columns, int rows) {
    std::string text = "Please make the terminal at least 80x25 (it is " + std::to_string(columns) +
                       "x" + std::to_string(rows) + ").";
    if (static_cast<int>(text.size()) > columns) text.resize(static_cast<std::size_t>(columns));
    return text;
}

void display_device::start(int fd, colour_mode mode) {
    stop();
    writer_.reset(fd);
    mode_ = mode;
    stop_wanted_ = suspend_wanted_ = suspended_ = false;
    reenter_wanted_ = true;
    redraw_wanted_.store(true);
    bells_.store(0);
    thread_ = std::thread([this] { run(); });
}

void display_device::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_wanted_ = true;
    }
    writer_.give_up_after(stall_grace);
    changed_.notify_all();
    thread_.join();
}

void display_device::suspend() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    suspend_wanted_ = true;
    writer_.give_up_after(stall_grace);
    changed_.notify_all();
    changed_.wait_for(lock, stall_grace + std::chrono::milliseconds(200),
                      [this] { return suspended_ || stop_wanted_; });
}

void display_device::resume() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        suspend_wanted_ = false;
        reenter_wanted_ = true;
    }
    changed_.notify_all();
}

// False while the terminal is too small; the notice is then in `out` once.
bool display_device::check_size(std::string& out) {
    int columns = screen_columns;
    int rows = screen_rows;
    bool known = terminal_size(writer_.fd(), columns, rows);
    too_small_ = known && (columns < screen_columns || rows < screen_rows);
    front_.forget();
    if (too_small_) {
        out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
        out += small_terminal_notice(columns, rows);
    }
    return !too_small_;
}

void display_device::draw(std::string& out) {
    if (redraw_wanted_.exchange(false, std::memory_order_relaxed)) check_size(out);
    if (!too_small_) {
        snapshot(back_);
        encode_frame(front_, back_, bios_cursor_request(), mode_, out);
    }
    int bells = bells_.exchange(0, std::memory_order_relaxed);
    out.append(static_cast<std::size_t>(std::min(bells, max_bells_per_frame)), '\a');
}

void display_device::run() {
    std::string out;
    out.reserve(64 * 1024);
    auto next_frame = clock::now();
    for (;;) {
        out.clear();
        bool stopping = false;
        bool suspending = false;
        bool reentering = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait_until(lock, next_frame, [this] {
                return stop_wanted_ || suspend_wanted_ != suspended_ || reenter_wanted_;
            });
            stopping = stop_wanted_;
            suspending = suspend_wanted_ && !suspended_;
            reentering = reenter_wanted_ && !suspend_wanted_;
            if (reentering) {
                reenter_wanted_ = false;
                suspended_ = false;
            }
        }
        if (stopping) {
            bool shown = false;
            {
                std::lock_guard lock(mutex_);
                shown = !suspended_;
            }
            if (shown) {
                draw(out);  // the last frame: nothing the program wrote is lost
                out += leave_screen_bytes;
                writer_.write_all(out);
            }
            return;
        }
        if (suspending) {
            writer_.write_all(leave_screen_bytes);
            std::lock_guard lock(mutex_);
            suspended_ = true;
            changed_.notify_all();
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            if (suspended_) {
                next_frame = clock::now() + std::chrono::hours(1);
                continue;
            }
        }
        if (reentering) {
            writer_.wait_forever();
            out += enter_screen_bytes;
            redraw_wanted_.store(true, std::memory_order_relaxed);
            next_frame = clock::now();  // not the hour a suspended display waits
        }
        draw(out);
        if (!out.empty()) writer_.write_all(out);
        next_frame += frame_period;
        auto now = clock::now();
        if (next_frame < now) next_frame = now + frame_period;  // late: no burst of frames
    }
}

}  // namespace ravelbox
