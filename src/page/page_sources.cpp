#include "page/page_sources.h"

#include <array>

#include "page/pseudo_random.h"
#include "page/text_file.h"
#include "page/text_filter.h"

namespace ravelbox {

namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t ctrl_z = 0x1A;

void fill_cell(page_ref page, int cell, std::uint8_t c, std::uint8_t attribute) {
    set_page_byte(page, 2 * cell, c);
    set_page_byte(page, 2 * cell + 1, attribute);
}

}  // namespace

void fill_random(page_ref page, std::uint16_t count, text_filter filter, std::uint8_t attribute) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t c = 0;
        do {
            c = static_cast<std::uint8_t>(draw_random() & 0x7F);
        } while (!passes_filter(c, filter));
        fill_cell(page, i, c, attribute);
    }
}

void fill_from_text(page_ref page, std::uint16_t count, std::string_view text, text_filter filter,
                    std::uint8_t attribute) {
    text_file_reader file(text);
    fill_from_reader(page, count, file, filter, attribute);
}

void fill_from_reader(page_ref page, std::uint16_t count, text_file_reader& file,
                      text_filter filter, std::uint8_t attribute) {
    // The raw bytes worth a look: those the filter admits, and the two that
    // the text-mode translation acts on.
    std::array<std::uint8_t, 256> wanted{};
    for (int c = 0; c < 256; ++c) wanted[c] = passes_filter(c, filter) ? 1 : 0;
    wanted[carriage_return] = 1;
    wanted[ctrl_z] = 1;
    int i = 0;
    while (i < count) {
        int c = file.skip_unwanted(wanted) ? file.next() : -1;
        if (c < 0) break;
        if (!passes_filter(c, filter)) continue;
        fill_cell(page, i, static_cast<std::uint8_t>(c), attribute);
        ++i;
    }
    for (; i < count; ++i) set_page_byte(page, 2 * i + 1, attribute);
}

}  // namespace ravelbox
