/*
 * Runs one sort template over the screen page or a plain byte array.
 */
#include "sorts/shell_sort_1.h"

#include "runner/page_view.h"
#include "sorts/sorts.h"

namespace ravelbox {

void shell_sort_1(page_ref page, std::int16_t count, std::int16_t slow) {
    // The lambda is generic because on_screen picks the view type from slow.
    on_screen([](auto view, std::int16_t n, std::int16_t s) { basic_shell_sort_1(view, n, s); },
              page, count, slow);
}

void shell_sort_1_plain(std::uint8_t* page, std::int16_t count) {
    // plain_view's step ignores this 0 and never signals a break.
    basic_shell_sort_1(plain_view{page}, count, 0);
}

}  // namespace ravelbox
