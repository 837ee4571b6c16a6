#include "page/text_file.h"
#include "pc/services/files.h"

namespace ravelbox {

// A file read through the PC's files; in a file of its own, so that a reader
// of memory links none of them.
text_file_reader::text_file_reader(const char* name, std::size_t block_size,
                                   const std::atomic<std::uint8_t>* stop,
                                   const read_progress* progress)
    : handle_(open_file(name)),
      read_(read_file),
      close_(close_file),
      block_size_(block_size == 0 || block_size > buffer_size ? buffer_size : block_size),
      stop_(stop),
      progress_(progress),
      ended_(handle_ < 0) {
    data_ = buffer_.data();
}

}  // namespace ravelbox
