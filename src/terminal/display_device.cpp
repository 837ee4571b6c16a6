#include "terminal/display_device.h"

#include <pthread.h>

#include <chrono>

#include "pc/devices/display_doorbell.h"
#include "pc/devices/video.h"
#include "terminal/frame_pacer.h"
#include "terminal/terminal_mode.h"

namespace ravelbox {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto stall_grace = exit_grace;
// How often a write that waits in the kernel past its deadline is knocked.
constexpr auto knock_period = std::chrono::milliseconds(20);

}  // namespace

void snapshot_screen(screen_image& image) {
    // The copy below writes raw bytes, two per cell, so padding or a wider cell type would
    // misplace them.
    static_assert(sizeof(screen_image) == 2 * screen_cells,
                  "an image is the buffer's bytes in their order");
    copy_video_ram(image.data());
}

cursor_request screen_cursor() {
    cursor_request c;
    c.row = bios_cursor.row.load(std::memory_order_relaxed);
    c.column = bios_cursor.column.load(std::memory_order_relaxed);
    // A cursor parked outside the screen is reported as hidden, so its position is not to be used
    // then.
    c.visible = bios_cursor.visible() && c.row < screen_rows && c.column < screen_columns;
    return c;
}

int display_device::start(int fd, colour_mode mode) {
    // Any earlier thread is joined first, which is why the fields below can be set without the
    // lock.
    stop();
    writer_.reset(fd);
    mode_ = mode;
    stop_wanted_ = suspend_wanted_ = suspended_ = false;
    // The thread's first pass then enters the alternate screen by the same path as after resume().
    reenter_wanted_ = true;
    redraw_wanted_.store(true);
    bells_.take();
    finished_ = false;
    install_write_interrupt();
    return start_thread(thread_, [this] {
        note_display_thread(true);
        run();
        note_display_thread(false);
        // Set under the lock so that stop() cannot miss the notification between its test and its
        // wait.
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    });
}

// Waits until done() or the limit. A write that waits in the kernel (on a
// blocking descriptor) sees its deadline only when interrupted, so once the
// deadline has passed the thread is knocked until it is done.
template <class Done>
void display_device::wait_knocking(std::unique_lock<std::mutex>& lock, Done done,
                                   clock::time_point limit) {
    while (!done() && clock::now() < limit) {
        changed_.wait_for(lock, knock_period);
        // Tested again after the wait, so a thread that has just answered is not signalled. The
        // thread is still joinable here, which keeps its handle valid.
        if (!done() && writer_.deadline_passed())
            ::pthread_kill(thread_.native_handle(), write_interrupt_signal);
    }
}

// Does nothing without a running thread, so it may be called repeatedly, as start() and the
// destructor do. The wait has no limit of its own: it relies on the write deadline and the
// knocking to bring the thread to its end.
void display_device::stop() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        stop_wanted_ = true;
        writer_.give_up_after(stall_grace);
        doorbell.wake();
        wait_knocking(
            lock, [this] { return finished_; }, clock::time_point::max());
    }
    thread_.join();
}

void display_device::suspend() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    suspend_wanted_ = true;
    writer_.give_up_after(stall_grace);
    doorbell.wake();
    // Unlike stop(), this gives up at a limit, so the caller can get control back without the
    // thread's acknowledgement.
    wait_knocking(
        lock, [this] { return suspended_ || stop_wanted_; },
        clock::now() + stall_grace + way_back_grace + std::chrono::milliseconds(200));
}

void display_device::resume() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        suspend_wanted_ = false;
        reenter_wanted_ = true;
    }
    doorbell.wake();
}

void display_device::redraw() {
    redraw_wanted_.store(true, std::memory_order_relaxed);
    doorbell.wake();
}

void display_device::ring_bell() {
    bells_.ring();
    doorbell.wake();
}

// False while the terminal is too small; the notice is then in `out` once.
bool display_device::check_size(std::string& out) {
    int columns = screen_columns;
    int rows = screen_rows;
    bool known = terminal_size(writer_.fd(), columns, rows);
    // If the size cannot be read, the terminal is taken to be large enough and frames are drawn.
    const bool too_small = known && (columns < screen_columns || rows < screen_rows);
    too_small_.store(too_small, std::memory_order_relaxed);
    // What the terminal shows is no longer known, so the next frame must be sent whole, not as
    // differences.
    front_.forget();
    if (too_small) {
        // Resets the attributes, clears the screen, homes the cursor and hides it. The first line
        // therefore needs no positioning of its own.
        out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
        std::vector<std::string> lines = small_terminal_notice(columns, rows);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) append_cup(static_cast<int>(i), 0, out);
            out += lines[i];
        }
    }
    return !too_small;
}

void display_device::draw(std::string& out) {
    // The flag is cleared before the size is read, so a resize arriving meanwhile sets it again
    // for another look.
    if (redraw_wanted_.exchange(false, std::memory_order_relaxed)) check_size(out);
    if (!too_small_.load(std::memory_order_relaxed)) {
        snapshot_screen(back_);
        encode_frame(front_, back_, screen_cursor(), mode_, out);
    }
    // Outside the size test: bells sound even while the notice covers the screen.
    out.append(static_cast<std::size_t>(bells_.take()), '\a');
}

// The requests of the other threads, taken under the lock.
display_device::requests display_device::take_requests() {
    std::lock_guard lock(mutex_);
    requests r;
    r.stopping = stop_wanted_;
    // Only until acknowledged; otherwise each pass would leave the screen again. A re-entry asked
    // for meanwhile stays pending until the suspend is withdrawn.
    r.suspending = suspend_wanted_ && !suspended_;
    r.reentering = reenter_wanted_ && !suspend_wanted_;
    // Clearing suspended_ before it is copied lets this same pass enter the screen instead of
    // going to sleep.
    if (r.reentering) {
        reenter_wanted_ = false;
        suspended_ = false;
    }
    r.suspended = suspended_;
    return r;
}

void display_device::run() {
    std::string out;
    out.reserve(64 * 1024);
    frame_pacer pacer;
    for (;;) {
        out.clear();
        // The news first: a request made after it wakes the wait below.
        const display_news news = doorbell.news();
        const requests r = take_requests();
        if (r.stopping) {
            // When suspended, the terminal has already been given back, so nothing more may be
            // drawn.
            if (!r.suspended) {
                draw(out);  // the last frame: nothing the program wrote is lost
                writer_.leave_screen(out);
            }
            return;
        }
        if (r.suspending) {
            writer_.leave_screen(out);
            std::lock_guard lock(mutex_);
            suspended_ = true;
            changed_.notify_all();
            continue;
        }
        if (r.suspended) {
            doorbell.wait(news.generation, clock::time_point::max());
            continue;
        }
        if (r.reentering) {
            // Lifts the deadline that suspend() set, which would otherwise still apply to the
            // frames after a resume.
            writer_.wait_forever();
            writer_.write_all(enter_screen_bytes);
            redraw_wanted_.store(true, std::memory_order_relaxed);
            entering_ = true;
        }
        const auto now = clock::now();
        const auto next = next_look(pacer, now, news);
        if (next > now) {
            doorbell.wait(news.generation, next);
            continue;
        }
        entering_ = false;
        // Taken before the screen is copied: a change made during the copy is then noted anew and
        // drawn in a later frame, not lost.
        doorbell.take_changes();
        draw(out);
        if (!out.empty()) writer_.write_all(out);
        pacer.looked(now, !out.empty());
    }
}

// Entering, the whole screen is drawn once the program has built it (it waits
// for a key, or the settle has passed); a resize or the bell is drawn at once.
frame_pacer::clock::time_point display_device::next_look(frame_pacer& pacer,
                                                         frame_pacer::clock::time_point now,
                                                         display_news news) const {
    // Entering counts as a change, so the first frame comes even if the program writes nothing.
    // The redraw flag set on entry is not urgent, or a half-built screen would be drawn at once.
    news.changed = news.changed || entering_;
    const bool urgent =
        (!entering_ && redraw_wanted_.load(std::memory_order_relaxed)) || bells_.pending() > 0;
    return pacer.next_look(now, news, urgent);
}

}  // namespace ravelbox
