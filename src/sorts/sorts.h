// The fourteen sort routines, each in its own file here, each keeping the
// contract of runner/sort_contract.h: routine(page, count, slow).
#pragma once

#include <cstdint>

#include "runner/sort_contract.h"

namespace ravelbox {

void radix_exchange(page_ref page, std::int16_t count, std::int16_t slow);
void quicksort(page_ref page, std::int16_t count, std::int16_t slow);
void quicker_quicksort(page_ref page, std::int16_t count, std::int16_t slow);
void median_of_3_quicksort(page_ref page, std::int16_t count, std::int16_t slow);
void singleton_sort(page_ref page, std::int16_t count, std::int16_t slow);
void heap_sort(page_ref page, std::int16_t count, std::int16_t slow);
void treesort_3(page_ref page, std::int16_t count, std::int16_t slow);
void shell_sort_1(page_ref page, std::int16_t count, std::int16_t slow);
void shell_sort_2(page_ref page, std::int16_t count, std::int16_t slow);
void simple_sifting(page_ref page, std::int16_t count, std::int16_t slow);
void straight_insertion(page_ref page, std::int16_t count, std::int16_t slow);
void shuttle_sort(page_ref page, std::int16_t count, std::int16_t slow);
void bubble_sort(page_ref page, std::int16_t count, std::int16_t slow);
void your_sort(page_ref page, std::int16_t count, std::int16_t slow);

}  // namespace ravelbox
