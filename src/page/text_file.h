// A file read in text mode, one delivered byte at a time, as the C library's
// buffered stream delivers it: CR LF comes out as LF, a CR followed by any
// other byte or ending the file comes out unchanged, and a Ctrl-Z ends the
// file. Blocks are large, so that a long stretch of bytes nobody wants costs
// little more than the copy out of the kernel.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelbox {

// Told after every block read of the bytes read so far: how a long read
// shows its progress.
struct read_progress {
    void (*tell)(void* context, std::uint64_t bytes_read);
    void* context;
};

class text_file_reader {
  public:
    static constexpr std::size_t buffer_size = 65536;

    // A file that cannot be opened reads as an empty one. block_size (at most
    // buffer_size) is how much one read request asks for. Once `stop` is
    // nonzero the file ends at the next block: looked at before every block
    // but the first, so that a file too long to wait for (or endless) can be
    // broken off, and a short one reads whole.
    explicit text_file_reader(const char* name, std::size_t block_size = buffer_size,
                              const std::atomic<std::uint8_t>* stop = nullptr,
                              const read_progress* progress = nullptr);
    // The bytes of a text held in memory, read as a file of them would be
    // (the lesson page's own text); `bytes` outlives the reader.
    explicit text_file_reader(std::string_view bytes);
    ~text_file_reader();
    text_file_reader(const text_file_reader&) = delete;
    text_file_reader& operator=(const text_file_reader&) = delete;

    // The next delivered byte, or -1 at the end of the file (a read error
    // counts as the end).
    int next();

    // Passes over raw bytes that `wanted` marks 0; the caller marks CR and
    // Ctrl-Z, the two the translation acts on, as wanted. False at the end.
    bool skip_unwanted(const std::array<std::uint8_t, 256>& wanted);

  private:
    int peek_raw();
    bool refill();

    int handle_;
    // The file's reads and close (pc/services/files.h), given by the
    // constructor that opens one: a reader of memory never reaches the files.
    long (*read_)(int handle, void* buf, std::size_t size) = nullptr;
    void (*close_)(int handle) = nullptr;
    std::size_t block_size_;
    const std::atomic<std::uint8_t>* stop_;
    const read_progress* progress_;
    std::uint64_t bytes_read_ = 0;
    bool ended_;
    bool first_block_ = true;
    std::size_t pos_ = 0;
    std::size_t length_ = 0;
    const std::uint8_t* data_ = nullptr;  // the block read: buffer_, or the text in memory
    std::array<std::uint8_t, buffer_size> buffer_;
};

}  // namespace ravelbox
