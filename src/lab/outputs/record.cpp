#include "lab/outputs/record.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "lab/formats/json_text.h"
#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "pc/devices/devices.h"
#include "pc/devices/display_doorbell.h"
#include "pc/devices/interrupts.h"
#include "pc/services/screen_lib.h"
#include "pc/services/services.h"
#include "runner/perform_sort.h"
#include "sorts/tick_break.h"
#include "terminal/display_device.h"
#include "ui/text_screen.h"

namespace ravelbox::lab {

namespace {

constexpr long long frame_us = frame_period.count();
constexpr key_word enter_key = make_key(0x1C, '\r');

std::string header(const record_request& r) {
    std::string title = std::string("ravelbox: ") + r.row->name + ", " + source_text(r.choice);
    if (r.choice.filter != text_filter::none)
        title += ", " + std::string(filter_name(r.choice.filter));
    title += ", slow motion " + std::string(r.slow->label);
    return "{\"version\": 2, \"width\": " + std::to_string(screen_columns) +
           ", \"height\": " + std::to_string(screen_rows) + ", \"title\": " + json_string(title) +
           ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
}

}  // namespace

recording_machine::recording_machine(output_file& out, double max_seconds, long long expected_us)
    : out_(out),
      break_us_(static_cast<long long>(max_seconds * 1e6)),
      expected_us_(expected_us),
      progress_("record") {}

long long recording_machine::next_frame_us(long long from_us) const {
    const long long t = (from_us + frame_us - 1) / frame_us * frame_us;
    return t > last_frame_us_ ? t : last_frame_us_ + frame_us;
}

void recording_machine::frame_at(long long t) {
    last_frame_us_ = t;
    bytes_.clear();
    snapshot_screen(back_);
    encode_frame(front_, back_, screen_cursor(), colour_mode::truecolor, bytes_);
    if (bytes_.empty()) return;  // nothing changed: the display sends nothing
    ++frames_;
    line_ = "[" + fixed(static_cast<double>(t) / 1e6, 6) + ", \"o\", ";
    append_json_string(line_, bytes_);
    line_ += "]\n";
    out_.write(line_);
}

void recording_machine::delay(int units) {
    const long long start = now_us_;
    now_us_ += 1000LL * units;
    // The screen stays as it is for the whole pause: the first frame time
    // inside it shows it, and a second one would show nothing new.
    const long long t = next_frame_us(start);
    if (t < now_us_) frame_at(t);
    if (break_us_ > 0 && !break_raised_ && now_us_ >= break_us_) {
        break_raised_ = true;
        raise_interrupt(interrupt::ctrl_break);
    }
    if (expected_us_ > 0)
        progress_.update(static_cast<double>(now_us_) / static_cast<double>(expected_us_));
}

void recording_machine::sleep_until_ns(std::int64_t deadline) {
    const long long t = (deadline + 999) / 1000;
    if (t > now_us_) now_us_ = t;
}

// The start prompt and the result line: the frame that shows each, then the
// key that the run waits for, pressed at once.
key_word recording_machine::wait_key() {
    if (!start_page_.empty()) {
        const page_ref page = screen_page();
        for (std::size_t i = 0; i < start_page_.size(); ++i)
            page[i].store(start_page_[i], std::memory_order_relaxed);
        start_page_.clear();
    }
    frame_at(next_frame_us(now_us_));
    return enter_key;
}

void recording_machine::terminate(int exit_code) {
    std::exit(exit_code);
}

record_result write_recording(const record_request& request, output_file& out) {
    out.write(header(request));
    long long expected_us = request.checkpoints * request.slow->factor * 1000LL;
    if (request.max_seconds > 0)
        expected_us = std::min(expected_us, static_cast<long long>(request.max_seconds * 1e6));
    // A PC as the program finds it, whatever ran before in this process.
    reset_devices();
    reset_services();
    reset_sorting();
    recording_machine machine(out, request.max_seconds, expected_us);
    install_machine(&machine);
    hook_vectors();
    if (shaped(request.choice)) {
        page_image page;
        load_page(request.choice, page_cells, page);
        machine.start_with(page);
    }

    // The pages the program's earlier runs would have drawn, drawn once: the
    // lab's own drawing left the generator's state before this page.
    const bool from_file = !request.choice.file.empty();
    if (request.state_before_page) {
        set_random_state(*request.state_before_page);
    } else {
        std::array<screen_byte, 2 * page_cells> scratch{};
        reset_random();
        for (long n = 1; !from_file && n < request.choice.random_page; ++n)
            fill_random(scratch.data(), page_cells, request.choice.filter, page_attribute);
    }

    // As the main loop leaves things before "perform sort".
    reset_before_pass();
    perform_sort(from_file ? page_input::file : page_input::random_chars,
                 static_cast<std::int8_t>(request.row - algorithm_table), request.slow->factor,
                 request.choice.file.c_str(), request.choice.filter, screen_page(), page_attribute);

    record_result result;
    result.broken = break_flag.load(std::memory_order_relaxed) != 0;
    result.frames = machine.frames();
    result.seconds = static_cast<double>(machine.last_frame_us()) / 1e6;
    unhook_vectors();
    install_machine(nullptr);
    return result;
}

}  // namespace ravelbox::lab
