// Where a lab command writes: standard output, or a file written whole or not
// at all. The file is written under a temporary name beside it and renamed
// into place only when every byte reached it; a failure, an early return or
// a signal that ends the lab leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace ravelbox::lab {

class output_file {
  public:
    output_file() = default;
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // path empty or "-": standard output. False, with error() set, when the
    // temporary file cannot be made.
    bool open(const std::string& path);

    // Buffered; a failed write is remembered and reported by commit().
    void write(std::string_view bytes);
    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }

    // Everything written and, for a file, renamed into place. False, with
    // error() set and the temporary file removed, when that failed.
    bool commit();

    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    void flush();
    void fail(const char* what);
    void discard();

    int fd_ = -1;
    bool to_stdout_ = false;
    std::string path_;
    std::string temporary_;
    std::string error_;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

}  // namespace ravelbox::lab
