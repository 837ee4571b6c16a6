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

namespace ravelbox {

// The same routines on a plain byte array (character byte, attribute byte per
// cell) with no checkpoints: the limit the benchmarks compare a real run with.
void radix_exchange_plain(std::uint8_t* page, std::int16_t count);
void quicksort_plain(std::uint8_t* page, std::int16_t count);
void quicker_quicksort_plain(std::uint8_t* page, std::int16_t count);
void median_of_3_quicksort_plain(std::uint8_t* page, std::int16_t count);
void singleton_sort_plain(std::uint8_t* page, std::int16_t count);
void heap_sort_plain(std::uint8_t* page, std::int16_t count);
void treesort_3_plain(std::uint8_t* page, std::int16_t count);
void shell_sort_1_plain(std::uint8_t* page, std::int16_t count);
void shell_sort_2_plain(std::uint8_t* page, std::int16_t count);
void simple_sifting_plain(std::uint8_t* page, std::int16_t count);
void straight_insertion_plain(std::uint8_t* page, std::int16_t count);
void shuttle_sort_plain(std::uint8_t* page, std::int16_t count);
void bubble_sort_plain(std::uint8_t* page, std::int16_t count);
void your_sort_plain(std::uint8_t* page, std::int16_t count);

}  // namespace ravelbox
