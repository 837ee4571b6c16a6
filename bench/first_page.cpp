#include "first_page.h"

#include "page/page_sources.h"
#include "page/pseudo_random.h"

namespace ravelbox::bench {

const page_bytes& first_random_page() {
    static const page_bytes page = [] {
        reset_random();
        fill_random(screen_page(), static_cast<std::uint16_t>(page_cells), text_filter::none, 0x70);
        page_bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = page_byte(screen_page(), static_cast<int>(i));
        return bytes;
    }();
    return page;
}

void load_screen_page(const page_bytes& page) {
    for (std::size_t i = 0; i < page.size(); ++i)
        set_page_byte(screen_page(), static_cast<int>(i), page[i]);
}

}  // namespace ravelbox::bench
