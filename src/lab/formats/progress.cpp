#include "lab/formats/progress.h"

#include <unistd.h>

#include <cstdio>

namespace ravelbox::lab {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto quiet_start = std::chrono::seconds(1);
constexpr auto redraw_period = std::chrono::milliseconds(200);

}  // namespace

std::string progress_text(const std::string& what, double done, double seconds) {
    const int percent = static_cast<int>(done < 0 ? 0 : done > 1 ? 100 : done * 100);
    const long s = static_cast<long>(seconds);
    char text[96];
    std::snprintf(text, sizeof text, "%s: %d%% (%ld:%02ld so far)", what.c_str(), percent, s / 60,
                  s % 60);
    return text;
}

progress_line::progress_line(std::string what)
    : what_(std::move(what)),
      terminal_(isatty(STDERR_FILENO) == 1),
      start_(clock::now()),
      next_(start_ + quiet_start) {}

void progress_line::update(double done) {
    if (!terminal_) return;
    const auto now = clock::now();
    if (now < next_) return;
    next_ = now + redraw_period;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r%s\x1b[K", progress_text(what_, done, seconds).c_str());
    std::fflush(stderr);
    shown_ = true;
}

void progress_line::finish() {
    if (!shown_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace ravelbox::lab
