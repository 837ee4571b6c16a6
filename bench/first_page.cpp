/*
 * Makes the random pages on the screen page and keeps their bytes, so that a bench can put the
 * same page back before each run.
 */
#include "first_page.h"

#include "page/page_choices.h"
#include "page/page_sources.h"
#include "page/pseudo_random.h"

namespace ravelbox::bench {

const std::array<page_bytes, random_page_count>& first_random_pages() {
    static const std::array<page_bytes, random_page_count> pages = [] {
        std::array<page_bytes, random_page_count> out{};
        // Reset once, ahead of the loop: each page carries on the random sequence where the last
        // one stopped, and a reset inside would make them all alike.
        reset_random();
        for (page_bytes& bytes : out) {
            fill_random(screen_page(), static_cast<std::uint16_t>(page_cells), text_filter::none,
                        default_page_attribute);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = page_byte(screen_page(), static_cast<int>(i));
        }
        return out;
    }();
    return pages;
}

const page_bytes& first_random_page() {
    return first_random_pages()[0];
}

void load_screen_page(const page_bytes& page) {
    for (std::size_t i = 0; i < page.size(); ++i)
        set_page_byte(screen_page(), static_cast<int>(i), page[i]);
}

}  // namespace ravelbox::bench
