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
#include "ui/menu.h"

namespace ravelbox::lab {

namespace {

// The filters by their names in the code, in the menu's order.
const char* const filter_code_names[filter_count] = {
    "none",      "alphanumeric", "alphabetic",  "lowercase", "numeric",
    "printable", "printablex",   "punctuation", "uppercase",
};

}  // namespace

bool typed_file_name(const std::string& utf8, std::string& name) {
    if (!utf8_to_cp437(utf8, name) || name.empty() || name.size() >= file_name_size) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // the prompt rings
    return true;
}

void draw_random_pages(screen_byte* screen, long pages, text_filter filter) {
    reset_random();
    progress_line progress("filling");
    for (long n = 1; n <= pages; ++n) {
        fill_random(screen, page_cells, filter, page_attribute);
        progress.update(static_cast<double>(n) / static_cast<double>(pages));
    }
}

bool load_page(const page_choice& choice, page_image& page) {
    // The screen as a run finds it before the fill: blanks on black.
    std::array<screen_byte, 2 * page_cells> screen{};
    for (int i = 0; i < page_cells; ++i) screen[2 * i].store(' ', std::memory_order_relaxed);
    if (choice.file.empty()) {
        draw_random_pages(screen.data(), choice.random_page, choice.filter);
    } else {
        const int handle = open_file(choice.file.c_str());
        if (handle < 0) return false;
        close_file(handle);
        fill_from_file(screen.data(), page_cells, choice.file.c_str(), choice.filter,
                       page_attribute);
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
    return filter_menu.names[static_cast<int>(filter)];
}

bool find_filter(const std::string& name, text_filter& filter) {
    for (int f = 0; f < filter_count; ++f) {
        if (name == filter_menu.names[f] || name == filter_code_names[f]) {
            filter = static_cast<text_filter>(f);
            return true;
        }
    }
    return false;
}

}  // namespace ravelbox::lab
