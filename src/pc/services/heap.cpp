#include "pc/services/heap.h"

#include <cstdlib>

namespace ravelbox {

namespace {
long requests = 0;
long fail_from = 0;
}  // namespace

void* heap_alloc(std::size_t size) {
    ++requests;
    if (fail_from != 0 && requests >= fail_from) return nullptr;
    return std::malloc(size);
}

void heap_free(void* block) {
    std::free(block);
}

void fail_heap_from(long n) {
    fail_from = n;
    requests = 0;
}

long heap_requests() {
    return requests;
}

}  // namespace ravelbox
