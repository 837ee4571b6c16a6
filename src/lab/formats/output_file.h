// Where a lab command writes: standard output, or a file written as a careful
// tool writes one. A new file, or a regular file of the user's own with no
// other name, is written under a temporary name beside it and renamed into
// place only when every byte reached it; its mode (and group) are kept. Any
// other file (a terminal, a FIFO, a device, a file of another owner, one with
// hard links) is written straight into, as the shell's ">" would. Symbolic
// links are followed, and stay. A failure, an early return, an exit or a
// signal that ends the lab leaves no temporary file behind.
#pragma once

#include <sys/stat.h>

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
    // file cannot be written (the shell would refuse it, a loop of links, no
    // temporary file can be made for a new one).
    bool open(const std::string& path);

    // Buffered; a failed write is remembered and reported by commit().
    void write(std::string_view bytes);
    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }

    // Everything written and, for a temporary file, renamed into place.
    // False, with error() set and the temporary file removed, when that failed.
    bool commit();

    const std::string& error() const { return error_; }
    // Whether what is written reaches a terminal.
    bool terminal() const;
    const std::string& path() const { return path_; }

  private:
    enum class way { standard_output, replaced, in_place };

    bool open_replacement(const struct stat* existing);
    bool open_in_place(bool regular);
    bool refuse();
    void flush();
    void fail(const char* what);
    void discard();

    int fd_ = -1;
    way way_ = way::standard_output;
    bool regular_ = false;  // in place: a regular file, emptied before the first byte
    bool emptied_ = false;
    int slot_ = -1;  // of the temporary file, in the list the signal handler removes
    std::string path_;
    std::string target_;  // path_ with its symbolic links followed
    std::string temporary_;
    std::string error_;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// True when the two output names (empty or "-" is standard output), or an
// output and an input, reach one file: by device and inode where it exists,
// by its folder's and its own name where it does not yet.
bool same_file(const std::string& a, const std::string& b);

}  // namespace ravelbox::lab
