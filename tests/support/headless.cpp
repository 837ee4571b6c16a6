/*
 * Stands in for the PC with a scripted keyboard and a virtual clock. Delays, sleeps, halts and
 * priced clock reads all move the clock through advance_to, which raises the timer ticks that fall
 * due on the way. While wait_key works through the script, ticks are held back and then delivered
 * together. Endings that would stop a real program, such as its exit, become exceptions the test
 * can catch.
 */
#include "support/headless.h"

#include <algorithm>

#include "pc/devices/devices.h"
#include "pc/services/bios.h"
#include "pc/services/services.h"
#include "sorts/sort_state.h"

namespace ravelbox {

void reset_pc_state() {
    reset_devices();
    reset_services();
    reset_sorting();
}

headless_machine::headless_machine() {
    reset_pc_state();
    install_machine(this);
}

// Withdraws the pointer given to install_machine before the object it names is gone.
headless_machine::~headless_machine() {
    install_machine(nullptr);
}

void headless_machine::press(key_word key) {
    script_.push_back({key, nullptr});
}

void headless_machine::type(const std::string& text) {
    // Read as unsigned so that a byte such as 0xE9 is queued as 0xE9 and not widened from a
    // negative char.
    for (unsigned char c : text) press(c);
}

void headless_machine::then(std::function<void()> action) {
    script_.push_back({0, std::move(action)});
}

void headless_machine::tick(int count) {
    for (int i = 0; i < count; ++i) raise_interrupt(interrupt::user_tick);
}

void headless_machine::ctrl_break() {
    raise_interrupt(interrupt::ctrl_break);
}

void headless_machine::fail_heap_from(long n) {
    heap_fails_from_ = n;
    heap_requests = 0;
}

void headless_machine::video_call(const registers& before) {
    video_calls.push_back(before.ax);
}

void* headless_machine::allocate(std::size_t bytes) {
    ++heap_requests;
    // With n = 2 the first request succeeds, and the second and all later ones return null.
    if (heap_fails_from_ != 0 && heap_requests >= heap_fails_from_) return nullptr;
    return machine::allocate(bytes);
}

bool headless_machine::enter_text_mode() {
    if (terminal_columns < screen_columns || terminal_rows < screen_rows) return false;
    in_text_mode = true;
    ++mode_sets;
    return true;
}

void headless_machine::leave_text_mode() {
    in_text_mode = false;
    ++mode_restores;
}

key_word headless_machine::wait_key() {
    key_word key = 0;
    if (keyboard_buffer.try_pop(key)) return key;
    timer_asleep_ = true;
    for (;;) {
        // Looked at again after each action, since an action may itself have put keys in the
        // buffer.
        if (keyboard_buffer.try_pop(key)) break;
        if (script_.empty()) {
            timer_asleep_ = false;
            throw headless_out_of_keys{};
        }
        script_entry entry = std::move(script_.front());
        script_.pop_front();
        if (!entry.action) {
            key = entry.key;
            break;
        }
        entry.action();
    }
    timer_asleep_ = false;
    if (timer_running_) {
        // Script actions may have moved the clock while ticks were held back; those ticks arrive
        // here in one call, with their number.
        const auto due = static_cast<std::uint32_t>(ticks_.take_due(clock_ns_));
        if (due != 0) raise_interrupt(interrupt::user_tick, due);
    }
    return key;
}

// What the test pushed into the type-ahead buffer was typed; the script is
// what comes later.
void headless_machine::discard_keys() {
    keyboard_buffer.clear();
}

void headless_machine::delay(int units) {
    // Counted before the sign test, so zero and negative requests also reach the total and
    // on_delay, but leave the clock alone.
    delay_units += units;
    if (on_delay) on_delay(units);
    if (units <= 0) return;
    advance_to(pause_ends_.next(clock_ns_, std::int64_t{units} * 1'000'000));
    delay_ends.push_back(clock_ns_);
}

std::int64_t headless_machine::now_ns() {
    // The reading is taken before its cost is added: at a cost of 5, two reads from 0 return 0 and
    // 5.
    const std::int64_t t = clock_ns_;
    if (ns_per_clock_read != 0) advance_to(clock_ns_ + ns_per_clock_read);
    return t;
}

void headless_machine::sleep_until_ns(std::int64_t deadline) {
    sleep_deadlines.push_back(deadline);
    advance_to(deadline);
}

void headless_machine::halt(std::uint32_t seen) {
    ++halts;
    // An interrupt since the caller took its count ends the halt at once; otherwise the clock
    // jumps to the next tick.
    if (interrupt_count() != seen) return;
    if (!timer_running_) throw headless_halted_forever{};
    advance_to(ticks_.next_due_ns());
}

void headless_machine::advance(std::int64_t ns) {
    advance_to(clock_ns_ + ns);
}

void headless_machine::run_timer(std::function<void()> before_tick) {
    before_tick_ = std::move(before_tick);
    timer_running_ = true;
    ticks_.restart(clock_ns_);
}

void headless_machine::advance_to(std::int64_t t) {
    while (timer_running_ && !timer_asleep_ && ticks_.next_due_ns() <= t) {
        // The clock stands at the tick's own time while the callback and handler run, and a target
        // in the past never turns it back.
        clock_ns_ = std::max(clock_ns_, ticks_.next_due_ns());
        ticks_.take_due(clock_ns_);
        if (before_tick_) before_tick_();
        tick();
    }
    clock_ns_ = std::max(clock_ns_, t);
}

void headless_machine::terminate(int exit_code) {
    if (in_text_mode) leave_text_mode();
    throw headless_exit{exit_code};
}

std::string headless_machine::row_text(int row, int column, int length) {
    std::string text;
    // A cell is a character byte, then its attribute: with 80 columns, row 1 column 2 is at 164
    // and 165. Text stops at the row's end.
    for (int c = column; c < column + length && c < screen_columns; ++c)
        text.push_back(static_cast<char>(peek_video(2 * (row * screen_columns + c))));
    return text;
}

std::uint8_t headless_machine::attribute_at(int row, int column) {
    return peek_video(2 * (row * screen_columns + column) + 1);
}

}  // namespace ravelbox
