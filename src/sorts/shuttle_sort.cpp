#include "runner/page_view.h"
#include "sorts/signed_index.h"
#include "sorts/sorts.h"

namespace ravelbox {
namespace {

// Each new cell is carried leftwards by neighbour exchanges; the checkpoint
// comes before each exchange.
template <class View>
void basic_shuttle_sort(View page, std::int16_t count, std::int16_t slow) {
    for (std::int16_t i = 0; i <= count - 2; i = i16(i + 1)) {
        for (std::int16_t d = i; d >= 0 && page.char_key(d + 1) < page.char_key(d);
             d = i16(d - 1)) {
            if (page.step(slow) == 1) return;
            page.swap_chars(char_offset(d), char_offset(d + 1));
        }
    }
}

}  // namespace

void shuttle_sort(page_ref page, std::int16_t count, std::int16_t slow) {
    basic_shuttle_sort(screen_view{page}, count, slow);
}

void shuttle_sort_plain(std::uint8_t* page, std::int16_t count) {
    basic_shuttle_sort(plain_view{page}, count, 0);
}

}  // namespace ravelbox
