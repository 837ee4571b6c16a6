// A progress line on standard error for work that takes a while: drawn only
// when standard error is a terminal and only once the work has lasted a
// second, redrawn a few times a second, and wiped when the work ends.
#pragma once

#include <chrono>
#include <string>

namespace ravelbox::lab {

class progress_line {
  public:
    explicit progress_line(std::string what);
    ~progress_line() { finish(); }
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // done: the part of the work done, 0 to 1. Cheap enough to call often.
    void update(double done);
    void finish();

  private:
    std::string what_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_;
};

// The text of the line: "record: 42% (0:13 so far)".
std::string progress_text(const std::string& what, double done, double seconds);

}  // namespace ravelbox::lab
