#include "lab/lab_page.h"

#include <array>

#include "lab/progress.h"
#include "page/page_sources.h"
#include "page/pseudo_random.h"
#include "pc/cp437.h"
#include "pc/files.h"
#include "pc/video.h"
#include "sorts/sort_contract.h"
#include "ui/file_prompt.h"

namespace ravelbox::lab {

bool typed_file_name(const std::string& utf8, std::string& name) {
    if (!utf8_to_cp437(utf8, name) || name.empty() || name.size() >= file_name_size) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // the prompt rings
    return true;
}

bool load_page(const page_choice& choice, page_image& page, std::uint32_t* state_before) {
    // The screen as a run finds it before the fill: blanks on black.
    std::array<screen_byte, 2 * page_cells> screen{};
    for (int i = 0; i < page_cells; ++i) screen[2 * i].store(' ', std::memory_order_relaxed);
    if (choice.file.empty()) {
        reset_random();
        progress_line progress("filling");
        for (long n = 1; n <= choice.random_page; ++n) {
            if (n == choice.random_page && state_before != nullptr) *state_before = random_state();
            fill_random(screen.data(), page_cells, choice.filter, default_page_attribute);
            progress.update(static_cast<double>(n) / static_cast<double>(choice.random_page));
        }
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
    if (!choice.file.empty()) return "file " + cp437_to_utf8(choice.file);
    return "random page " + std::to_string(choice.random_page);
}

const char* filter_name(text_filter filter) {
    return filter_table[static_cast<int>(filter)].name;
}

bool find_filter(const std::string& name, text_filter& filter) {
    const filter_row* row = find_filter_row(name);
    if (row != nullptr) filter = row->filter;
    return row != nullptr;
}

}  // namespace ravelbox::lab
