/*
 * Replaces global operator new and delete, recording the largest single request in one atomic for
 * tests to read.
 */
#include "tests/platform/nrbf/alloc_probe.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gLargest{0};
}

void* operator new(size_t n) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a larger size stored by another thread is never lowered.
    while (n > seen && !gLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace nrbf_test {
void resetLargestAllocation() {
    gLargest = 0;
}
size_t largestAllocation() {
    return gLargest;
}
}  // namespace nrbf_test
