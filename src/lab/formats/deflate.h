// Raw deflate (RFC 1951) of a byte string, with the fixed Huffman codes and
// a greedy LZ77 match search: what a browser's DecompressionStream
// ("deflate-raw") and Node's zlib inflate, with no library on this side.
#pragma once

#include <string>
#include <string_view>

namespace ravelbox::lab {

std::string deflate_raw(std::string_view data);

}  // namespace ravelbox::lab
