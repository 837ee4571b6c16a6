// Drawing the screen: the frame encoder against two references on the same
// frame sequences, every writer writing into a pseudo-terminal in raw mode
// (of 80x25, and of 200x60 with the screen at its top left) whose master side
// a thread drains, so that the bytes are counted as a terminal receives them
// and every writer pays the same writes.
// - ravelbox: encode_frame, only the changed cells;
// - naive_repaint: every one of the 2000 cells every frame, a colour change
//   only where the attribute differs from the cell before;
// - ncurses: the cells that changed since the last frame handed to ncurses
//   (mvadd_wch), then wnoutrefresh and doupdate, as a curses program that
//   knows what it changed does; nonl, so that it may move by line feeds.
// Each iteration replays a whole sequence from a terminal that already shows
// its first frame.
#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "first_page.h"
#include "recorded_runs.h"
#include "support/pty_terminal.h"
#include "terminal/cp437.h"
#include "terminal/frame_encoder.h"

namespace ravelbox::bench {
namespace {

// ---- the frame sequences ----

screen_bytes base_screen() {
    screen_bytes screen{};
    const page_bytes& page = first_random_page();
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = i < page.size() ? page[i] : static_cast<std::uint8_t>(i % 2 ? 0x07 : ' ');
    return screen;
}

std::uint8_t other_char(std::uint8_t c, unsigned salt) {
    return static_cast<std::uint8_t>(0x21 + (c + 1 + salt % 90) % 94);
}

std::vector<screen_bytes> one_cell_changes() {
    std::vector<screen_bytes> frames{base_screen()};
    for (unsigned k = 0; k < 240; ++k) {
        screen_bytes next = frames.back();
        std::size_t cell = (k * 797u) % 1920u;  // scattered over the page
        next[2 * cell] = other_char(next[2 * cell], k);
        frames.push_back(next);
    }
    return frames;
}

std::vector<screen_bytes> one_row_changes() {
    std::vector<screen_bytes> frames{base_screen()};
    for (unsigned k = 0; k < 240; ++k) {
        screen_bytes next = frames.back();
        std::size_t row = k % 24;
        for (std::size_t c = 0; c < 80; ++c) {
            std::size_t i = 2 * (row * 80 + c);
            next[i] = other_char(next[i], static_cast<unsigned>(c + k));
        }
        frames.push_back(next);
    }
    return frames;
}

// Every cell changes every frame: the characters and, on alternate frames,
// the colours of the whole screen.
std::vector<screen_bytes> full_screen_changes() {
    std::vector<screen_bytes> frames{base_screen()};
    for (unsigned k = 0; k < 120; ++k) {
        screen_bytes next = frames.back();
        for (std::size_t cell = 0; cell < 2000; ++cell) {
            next[2 * cell] = other_char(next[2 * cell], static_cast<unsigned>(cell + k));
            next[2 * cell + 1] = k % 2 ? 0x70 : 0x1E;
        }
        frames.push_back(next);
    }
    return frames;
}

// A bubble sort at slow motion "2" (1 ms a checkpoint) gives about 17
// exchanges a frame at 60 frames a second; unslowed, whole passes.
std::vector<screen_bytes> bubble_slowed() {
    return record_bubble_sort(17, 601);
}
std::vector<screen_bytes> bubble_coarse() {
    return record_bubble_sort(4096, 400);
}

struct sequence_row {
    const char* name;
    std::vector<screen_bytes> (*make)();
};

// clang-format off
constexpr sequence_row sequences[] = {
    {"one_cell",          one_cell_changes},
    {"one_row",           one_row_changes},
    {"full_screen",       full_screen_changes},
    {"bubble_sort_17",    bubble_slowed},
    {"bubble_sort_4096",  bubble_coarse},
};
// clang-format on

// ---- the sink ----

struct terminal_size {
    const char* name;
    unsigned short columns;
    unsigned short rows;
};

constexpr terminal_size terminal_sizes[] = {
    {"80x25",  80,  25},
    {"200x60", 200, 60},
};

// A pseudo-terminal in raw mode, as the program has it, drained by a thread.
class pty_sink {
  public:
    explicit pty_sink(const terminal_size& size) : terminal_(size.columns, size.rows) {
        termios raw{};
        tcgetattr(terminal_.slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(terminal_.slave, TCSANOW, &raw);
        terminal_.start_draining();
    }
    int fd() const { return terminal_.slave; }
    void write_all(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd(), bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // The bytes the terminal has received, once it has read all there is.
    long received() const {
        long seen = -1;
        for (int quiet = 0; quiet < 3;) {
            int unread = 0;
            ioctl(terminal_.master, FIONREAD, &unread);
            const long now = terminal_.received.load();
            quiet = unread == 0 && now == seen ? quiet + 1 : 0;
            seen = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen;
    }

  private:
    pty_terminal terminal_;
};

screen_image to_image(const screen_bytes& bytes) {
    screen_image image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = {bytes[2 * i], bytes[2 * i + 1]};
    return image;
}

// ---- the three writers ----

struct writer {
    virtual ~writer() = default;
    virtual void draw(const screen_bytes& frame) = 0;
};

class ravelbox_writer : public writer {
  public:
    ravelbox_writer(const pty_sink& sink, colour_mode mode) : sink_(sink), mode_(mode) {}
    void draw(const screen_bytes& frame) override {
        out_.clear();
        encode_frame(front_, to_image(frame), cursor_request{}, mode_, out_);
        sink_.write_all(out_);
    }

  private:
    const pty_sink& sink_;
    colour_mode mode_;
    terminal_view front_;
    std::string out_;
};

class naive_writer : public writer {
  public:
    explicit naive_writer(const pty_sink& sink) : sink_(sink) {}
    void draw(const screen_bytes& frame) override {
        out_.clear();
        out_ += "\x1b[?2026h";
        int attribute = -1;
        for (int row = 0; row < screen_rows; ++row) {
            append_cup(row, 0, out_);
            for (int column = 0; column < screen_columns; ++column) {
                std::size_t i = 2 * static_cast<std::size_t>(row * screen_columns + column);
                append_sgr(attribute, frame[i + 1], colour_mode::ansi16, out_);
                attribute = frame[i + 1];
                out_ += cp437_glyph(frame[i]);
            }
        }
        out_ += "\x1b[?2026l";
        sink_.write_all(out_);
    }

  private:
    const pty_sink& sink_;
    std::string out_;
};

class ncurses_writer : public writer {
  public:
    explicit ncurses_writer(const pty_sink& sink) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        out_ = fdopen(dup(sink.fd()), "w");
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm("xterm-256color", out_, in_);
        set_term(screen_);
        nonl();
        typeahead(-1);
        curs_set(0);
        start_color();
        // VGA numbers blue 1 and red 4; curses the other way round.
        static constexpr short curses_colour[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                   COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                   COLOR_YELLOW, COLOR_WHITE};
        for (int attribute = 0; attribute < 128; ++attribute) {
            short fg = static_cast<short>(curses_colour[attribute & 7] + (attribute & 8));
            short bg = curses_colour[(attribute >> 4) & 7];
            init_pair(static_cast<short>(attribute + 1), fg, bg);
        }
        for (int b = 0; b < 256; ++b) {
            wchar_t glyph[2] = {
                b == 0 || b == 0xFF
                    ? L' '
                    : static_cast<wchar_t>(cp437_code_point(static_cast<std::uint8_t>(b))),
                L'\0'};
            glyphs_[b] = glyph[0];
        }
    }
    ~ncurses_writer() override {
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    void draw(const screen_bytes& frame) override {
        for (int row = 0; row < screen_rows; ++row) {
            for (int column = 0; column < screen_columns; ++column) {
                std::size_t i = 2 * static_cast<std::size_t>(row * screen_columns + column);
                if (shown_ && frame[i] == (*shown_)[i] && frame[i + 1] == (*shown_)[i + 1])
                    continue;  // only what changed, as the program would know it
                wchar_t text[2] = {glyphs_[frame[i]], L'\0'};
                cchar_t cell;
                setcchar(&cell, text, 0, static_cast<short>((frame[i + 1] & 0x7F) + 1), nullptr);
                mvadd_wch(row, column, &cell);
            }
        }
        wnoutrefresh(stdscr);
        doupdate();
        std::fflush(out_);
        shown_ = &frame;
    }

  private:
    const screen_bytes* shown_ = nullptr;  // the sequence's frames outlive the writer
    FILE* out_;
    FILE* in_;
    SCREEN* screen_;
    wchar_t glyphs_[256];
};

// ---- the benchmarks ----

const std::vector<screen_bytes>& frames_of(const sequence_row& row) {
    static std::vector<std::vector<screen_bytes>> made(std::size(sequences));
    auto& frames = made[static_cast<std::size_t>(&row - sequences)];
    if (frames.empty()) frames = row.make();
    return frames;
}

using writer_factory = std::function<std::unique_ptr<writer>(const pty_sink&)>;

void replay(benchmark::State& state, const sequence_row& sequence, const terminal_size& size,
            const writer_factory& make) {
    const auto& frames = frames_of(sequence);
    pty_sink sink(size);
    long bytes = 0, drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = make(sink);
        w->draw(frames.front());  // the terminal shows the first frame already
        long primed = sink.received();
        state.ResumeTiming();
        for (std::size_t f = 1; f < frames.size(); ++f) w->draw(frames[f]);
        state.PauseTiming();
        bytes += sink.received() - primed;
        drawn += static_cast<long>(frames.size() - 1);
        w.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames.size() - 1);
    state.counters["bytes_per_frame"] =
        drawn ? static_cast<double>(bytes) / static_cast<double>(drawn) : 0.0;
    state.counters["cpu_per_frame"] = benchmark::Counter(
        static_cast<double>(drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct writer_row {
    const char* name;
    writer_factory make;
};

const std::vector<writer_row>& writers() {
    static const std::vector<writer_row> rows = {
        {"ravelbox_16_colours",
         [](const pty_sink& s) {
             return std::make_unique<ravelbox_writer>(s, colour_mode::ansi16);
         }                                                                                           },
        {"ravelbox_truecolor",
         [](const pty_sink& s) {
             return std::make_unique<ravelbox_writer>(s, colour_mode::truecolor);
         }                                                                                           },
        {"naive_repaint",       [](const pty_sink& s) { return std::make_unique<naive_writer>(s); }  },
        {"ncurses",             [](const pty_sink& s) { return std::make_unique<ncurses_writer>(s); }},
    };
    return rows;
}

// The encoder alone, nothing written: a frame in which every cell changed,
// and a frame in which none did.
void encode_only(benchmark::State& state, bool every_cell) {
    screen_image a = to_image(base_screen());
    screen_image b = a;
    for (auto& cell : b) {
        cell.character = other_char(cell.character, 7);
        cell.attribute = 0x1E;
    }
    terminal_view front;
    std::string out;
    encode_frame(front, a, cursor_request{}, colour_mode::ansi16, out);
    std::size_t bytes = 0;
    long frames = 0;
    for (auto _ : state) {
        out.clear();
        const screen_image& next = every_cell && frames % 2 == 0 ? b : a;
        encode_frame(front, every_cell ? next : a, cursor_request{}, colour_mode::ansi16, out);
        bytes += out.size();
        ++frames;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        frames ? static_cast<double>(bytes) / static_cast<double>(frames) : 0.0;
}

// The encoder alone on a whole frame sequence, nothing written: what a frame
// costs the display's thread (and the recorder) before the write.
void encode_sequence(benchmark::State& state, const sequence_row& sequence) {
    std::vector<screen_image> images;
    for (const screen_bytes& frame : frames_of(sequence)) images.push_back(to_image(frame));
    std::string out;
    std::size_t bytes = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        terminal_view front;
        out.clear();
        encode_frame(front, images.front(), cursor_request{}, colour_mode::ansi16, out);
        state.ResumeTiming();
        for (std::size_t f = 1; f < images.size(); ++f) {
            out.clear();
            encode_frame(front, images[f], cursor_request{}, colour_mode::ansi16, out);
            bytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
        frames += static_cast<long>(images.size() - 1);
    }
    state.counters["bytes_per_frame"] =
        frames ? static_cast<double>(bytes) / static_cast<double>(frames) : 0.0;
    state.counters["cpu_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("encode/every_cell_changed", encode_only, true);
    benchmark::RegisterBenchmark("encode/nothing_changed", encode_only, false);
    for (const sequence_row& sequence : sequences)
        benchmark::RegisterBenchmark(
            (std::string("encode/") + sequence.name).c_str(),
            [&sequence](benchmark::State& state) { encode_sequence(state, sequence); })
            ->Unit(benchmark::kMicrosecond);
    for (const terminal_size& size : terminal_sizes)
        for (const sequence_row& sequence : sequences)
            for (const writer_row& w : writers())
                benchmark::RegisterBenchmark(
                    (std::string("draw/") + size.name + "/" + sequence.name + "/" + w.name).c_str(),
                    [&sequence, &size, &w](benchmark::State& state) {
                        replay(state, sequence, size, w.make);
                    })
                    ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace ravelbox::bench
