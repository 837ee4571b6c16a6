#include "lab/formats/deflate.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ravelbox::lab {

namespace {

constexpr int window = 1 << 15;
constexpr int min_match = 3;
constexpr int max_match = 258;
constexpr int hash_bits = 15;
// Longer searches gain little on the lab's regular operation logs.
constexpr int max_chain = 48;

// RFC 1951, 3.2.5: the first length of each length code, 257 to 285, and its extra bits.
constexpr int length_base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int distance_base[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int distance_extra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class bit_writer {
  public:
    std::string out;

    // Values go in least significant bit first.
    void bits(std::uint32_t value, int count) {
        held_ |= static_cast<std::uint64_t>(value) << used_;
        used_ += count;
        while (used_ >= 8) {
            out += static_cast<char>(held_ & 0xFF);
            held_ >>= 8;
            used_ -= 8;
        }
    }
    // Huffman codes go in most significant bit first.
    void code(std::uint32_t value, int count) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < count; ++i) reversed |= ((value >> i) & 1u) << (count - 1 - i);
        bits(reversed, count);
    }
    void finish() {
        if (used_ > 0) bits(0, 8 - used_);
    }

  private:
    std::uint64_t held_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of symbol 0 to 287.
void literal(bit_writer& w, int symbol) {
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

void match(bit_writer& w, int length, int distance) {
    int l = 28;
    while (length_base[l] > length) --l;
    literal(w, 257 + l);
    w.bits(static_cast<std::uint32_t>(length - length_base[l]), length_extra[l]);
    int d = 29;
    while (distance_base[d] > distance) --d;
    w.code(static_cast<std::uint32_t>(d), 5);
    w.bits(static_cast<std::uint32_t>(distance - distance_base[d]), distance_extra[d]);
}

std::uint32_t hash_at(const unsigned char* p) {
    const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
    return (v * 2654435761u) >> (32 - hash_bits);
}

}  // namespace

std::string deflate_raw(std::string_view data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const long n = static_cast<long>(data.size());
    bit_writer w;
    w.out.reserve(data.size() / 2);
    w.bits(1, 1);  // the final block
    w.bits(1, 2);  // of fixed codes
    std::vector<long> head(1u << hash_bits, -1);
    std::vector<long> previous(window, -1);
    auto insert = [&](long at) {
        if (at + min_match > n) return;
        const std::uint32_t h = hash_at(bytes + at);
        previous[static_cast<std::size_t>(at % window)] = head[h];
        head[h] = at;
    };
    long at = 0;
    while (at < n) {
        int best = 0;
        long best_from = 0;
        if (at + min_match <= n) {
            long candidate = head[hash_at(bytes + at)];
            const long most = std::min<long>(max_match, n - at);
            for (int chain = 0; candidate >= 0 && at - candidate <= window && chain < max_chain;
                 ++chain) {
                // A candidate that differs at the best length so far cannot beat it.
                if (best > 0 && bytes[candidate + best] != bytes[at + best]) {
                    const long skipped = previous[static_cast<std::size_t>(candidate % window)];
                    if (skipped >= candidate) break;
                    candidate = skipped;
                    continue;
                }
                int length = 0;
                while (length < most && bytes[candidate + length] == bytes[at + length]) ++length;
                if (length > best) {
                    best = length;
                    best_from = candidate;
                    if (length == most) break;
                }
                const long next = previous[static_cast<std::size_t>(candidate % window)];
                if (next >= candidate) break;  // a slot since reused
                candidate = next;
            }
        }
        if (best >= min_match) {
            match(w, best, static_cast<int>(at - best_from));
            for (long k = 0; k < best; ++k) insert(at + k);
            at += best;
        } else {
            literal(w, bytes[at]);
            insert(at);
            ++at;
        }
    }
    literal(w, 256);
    w.finish();
    return std::move(w.out);
}

}  // namespace ravelbox::lab
