#include "page/text_file.h"

#include <cstring>

namespace ravelbox {

namespace {
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t ctrl_z = 0x1A;

// Runs of NULs (sparse or padded files) go eight bytes at a time.
std::size_t skip_zero_words(const std::uint8_t* bytes, std::size_t pos, std::size_t length) {
    std::uint64_t word = 0;
    // The subtraction is unsigned, so pos must not exceed length. A tail shorter than eight bytes
    // is left to the caller's byte loop.
    while (length - pos >= sizeof word) {
        std::memcpy(&word, bytes + pos, sizeof word);
        if (word != 0) break;
        pos += sizeof word;
    }
    return pos;
}

}  // namespace

text_file_reader::text_file_reader(std::string_view bytes)
    : handle_(-1),
      block_size_(buffer_size),
      stop_(nullptr),
      progress_(nullptr),
      ended_(false),
      first_block_(false),
      length_(bytes.size()),
      data_(reinterpret_cast<const std::uint8_t*>(bytes.data())) {}

text_file_reader::~text_file_reader() {
    if (close_ != nullptr) close_(handle_);
}

int text_file_reader::next() {
    int c = peek_raw();
    if (c < 0) return c;
    ++pos_;
    // This peek may refill and overwrite the buffer, but c is already a copy, so a CR LF split
    // between two blocks still comes out as one LF.
    if (c == carriage_return && peek_raw() == line_feed) {
        ++pos_;
        return line_feed;
    }
    return c;
}

bool text_file_reader::skip_unwanted(const std::array<std::uint8_t, 256>& wanted) {
    for (;;) {
        std::size_t pos = pos_;
        const std::size_t length = length_;
        const std::uint8_t* bytes = data_;
        while (pos < length) {
            const std::uint8_t c = bytes[pos];
            if (wanted[c]) break;
            ++pos;
            if (c == 0) pos = skip_zero_words(bytes, pos, length);
        }
        pos_ = pos;
        if (pos < length) return true;
        if (!refill()) return false;
    }
}

int text_file_reader::peek_raw() {
    if (pos_ == length_ && !refill()) return -1;
    std::uint8_t c = data_[pos_];
    if (c == ctrl_z) {  // neither it nor anything behind it is delivered
        ended_ = true;
        length_ = pos_;
        return -1;
    }
    return c;
}

bool text_file_reader::refill() {
    if (!first_block_ && stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0)
        ended_ = true;
    first_block_ = false;
    if (ended_ || read_ == nullptr) return false;
    long n = read_(handle_, buffer_.data(), block_size_);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    pos_ = 0;
    length_ = static_cast<std::size_t>(n);
    bytes_read_ += static_cast<std::uint64_t>(n);
    if (progress_ != nullptr) progress_->tell(progress_->context, bytes_read_);
    return true;
}

}  // namespace ravelbox
