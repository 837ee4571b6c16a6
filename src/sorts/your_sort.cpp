#include "sorts/sorts.h"

namespace ravelbox {

// The empty slot of the collection: it leaves the page as filled.
void your_sort(page_ref, std::int16_t, std::int16_t) {}

void your_sort_plain(std::uint8_t*, std::int16_t) {}

}  // namespace ravelbox
