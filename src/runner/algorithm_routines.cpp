#include "runner/algorithm_table.h"
#include "sorts/sorts.h"

namespace ravelbox {

// The routine column, in the rows of the other columns.
const sort_routine algorithm_routines[algorithm_count] = {
    radix_exchange, quicksort,      quicker_quicksort,  median_of_3_quicksort,
    singleton_sort, heap_sort,      treesort_3,         shell_sort_1,
    shell_sort_2,   simple_sifting, straight_insertion, shuttle_sort,
    bubble_sort,    your_sort,
};

}  // namespace ravelbox
