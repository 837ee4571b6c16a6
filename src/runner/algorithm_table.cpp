/*
 * Gives the name, help text and colour of each algorithm as parallel arrays. Only the position
 * ties them together: index 5 is "heapsort" here, the Williams line in the help and heap_sort in
 * the routine column of algorithm_routines.cpp. Reordering or inserting an entry therefore has to
 * be done in every column alike.
 */
#include "runner/algorithm_table.h"

namespace ravelbox {

// clang-format off
const char* const algorithm_names[algorithm_count] = {
    "radix exchange",
    "quicksort",
    "quicker quicksort",
    "median-of-3 quicksort",
    "Singleton's algorithm",
    "heapsort",
    "treesort-3",
    "Shell's sort #1",
    "Shell's sort #2",
    "simple sifting",
    "straight insertion",
    "shuttle sort",
    "bubble sort",
    "your sort",
};

// Too many entries fail to compile, but too few do not: the missing ones at the end become null
// pointers.
const char* const algorithm_help[algorithm_count] = {
    "Sort on bits in keys.  R. Sedgewick, \"Algorithms\", page 117.",
    "C. A. R. Hoare, 1961.  H. Lorin, \"Sorting and Sort Systems\", page A-11.",
    "R. S. Scowen, 1965.  H. Lorin, \"Sorting and Sort Systems\", page A-38.",
    "Variant of QUICKSORT.  R. Sedgewick, \"Quicksort\", page 206, program 8.1.",
    "R. C. Singleton, 1968.  H. Lorin, \"Sorting and Sort Systems\", page A-42.",
    "J. W. J. Williams, 1964.  Knuth, \"Art of Computer Programming\" III, p. 145.",
    "R. W. Floyd, 1964.  H. Lorin, \"Sorting and Sort Systems\", page A-28.",
    "D. L. Shell, 1959.  Knuth, \"Art of Computer Programming\" III, p. 84.",
    "J. Boothroyd, 1963.  H. Lorin, \"Sorting and Sort Systems\", page A-22.",
    "SIMPLE SIFTING algorithm, provenance uncertain.",
    "STRAIGHT INSERTION SORT.  Knuth, \"Art of Computer Programming\" III, p. 80.",
    "C. J. Shaw, T. N. Trimble, 1963.  Lorin, \"Sorting and Sort Systems\", p. A-20.",
    "BUBBLE SORT.  The algorithm we all rewrite at least twice a year.",
    "I know your sort.",
};

// One value for all fourteen rows; an entry left out would become 0.
const std::uint8_t algorithm_colors[algorithm_count] = {
    0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97, 0x97,
};
// clang-format on

}  // namespace ravelbox
