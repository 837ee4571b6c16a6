// The C library heap as the program sees it: an allocation that gives nothing
// on failure, and its release. Tests can make the n-th request fail.
#pragma once

#include <cstddef>

namespace ravelbox {

void* heap_alloc(std::size_t size);  // nullptr on failure
void heap_free(void* block);

// From now on, request number n (counted from 1) and every later one fails;
// 0 turns failures off. Also resets the request count.
void fail_heap_from(long n);
long heap_requests();

}  // namespace ravelbox
