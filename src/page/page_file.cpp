#include "page/page_sources.h"
#include "sorts/tick_break.h"

namespace ravelbox {

// Apart from the other sources, as the one that reaches the PC (its files and
// its break flag).
void fill_from_file(page_ref page, std::uint16_t count, const char* file_name, text_filter filter,
                    std::uint8_t attribute, const read_progress* progress) {
    // Ctrl-Break ends the reading as the end of the file would.
    text_file_reader file(file_name, text_file_reader::buffer_size, &break_flag, progress);
    fill_from_reader(page, count, file, filter, attribute);
}

}  // namespace ravelbox
