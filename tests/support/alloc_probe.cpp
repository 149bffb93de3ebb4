#include "tests/platform/nrbf/alloc_probe.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gLargest{0};
std::atomic<long> gLive{0};
}  // namespace

void* operator new(size_t n) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (n > seen && !gLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(n ? n : 1)) {
        ++gLive;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) --gLive;
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace nrbf_test {
void resetLargestAllocation() {
    gLargest = 0;
}
size_t largestAllocation() {
    return gLargest;
}
long liveAllocations() {
    return gLive;
}
}  // namespace nrbf_test
