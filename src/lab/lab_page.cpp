#include "lab/lab_page.h"

#include <array>

#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "pc/devices/video.h"
#include "pc/services/files.h"
#include "sorts/sort_contract.h"

namespace ravelbox::lab {

bool load_page(const page_choice& choice, page_image& page) {
    // The screen as a run finds it before the fill: blanks on black.
    std::array<screen_byte, 2 * page_cells> screen{};
    for (int i = 0; i < page_cells; ++i) screen[2 * i].store(' ', std::memory_order_relaxed);
    if (choice.file.empty()) {
        reset_random();
        for (long n = 1; n <= choice.random_page; ++n)
            fill_random(screen.data(), page_cells, choice.filter, default_page_attribute);
    } else {
        const int handle = open_file(choice.file.c_str());
        if (handle < 0) return false;
        close_file(handle);
        fill_from_file(screen.data(), page_cells, choice.file.c_str(), choice.filter,
                       default_page_attribute);
    }
    page.resize(screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i)
        page[i] = screen[i].load(std::memory_order_relaxed);
    return true;
}

std::string source_text(const page_choice& choice) {
    if (!choice.file.empty()) return "file " + choice.file;
    return "random page " + std::to_string(choice.random_page);
}

const char* filter_name(text_filter filter) {
    // The enum value is the index, so filter_table must stay in the order of text_filter.
    return filter_table[static_cast<int>(filter)].name;
}

bool find_filter(const std::string& name, text_filter& filter) {
    const filter_row* row = find_filter_row(name);
    // An unknown name leaves the caller's filter as it was.
    if (row != nullptr) filter = row->filter;
    return row != nullptr;
}

}  // namespace ravelbox::lab
