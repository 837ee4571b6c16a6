// Reading a fuzzer's bytes as the arguments of one call, and the check that
// stops a case the moment the program disagrees with what it should have done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ravelbox::fuzz {

class fuzz_input {
  public:
    fuzz_input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }

    std::uint16_t word() {
        std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }

    // Bytes up to the next zero byte (or the end), never holding a zero.
    std::string text() {
        std::string s;
        while (!empty()) {
            std::uint8_t c = data_[pos_++];
            if (c == 0) break;
            s.push_back(static_cast<char>(c));
        }
        return s;
    }

    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] inline void fuzz_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace ravelbox::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::ravelbox::fuzz::fuzz_failed(#condition, __FILE__, __LINE__))
