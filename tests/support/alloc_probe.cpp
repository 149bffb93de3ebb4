/*
 * Replaces the global operator new and delete to keep atomic counters, which the functions in test
 * read and reset. Live and peak bytes use malloc_usable_size, which can exceed the request, so
 * that delete subtracts what new added; the largest allocation records the size requested.
 */
#include "tests/support/alloc_probe.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gLargest{0};
std::atomic<long> gLive{0};
std::atomic<size_t> gLiveBytes{0};
std::atomic<size_t> gPeakBytes{0};
std::atomic<size_t> gBaseBytes{0};

void raise(std::atomic<size_t>& high, size_t n) {
    size_t seen = high.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored an equal or
    // larger value.
    while (n > seen && !high.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
}
}  // namespace

void* operator new(size_t n) {
    raise(gLargest, n);
    // malloc(0) may return null, which would look like a failure.
    if (void* p = std::malloc(n ? n : 1)) {
        ++gLive;
        raise(gPeakBytes, gLiveBytes.fetch_add(::malloc_usable_size(p)) + ::malloc_usable_size(p));
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) {
        --gLive;
        gLiveBytes.fetch_sub(::malloc_usable_size(p));
    }
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace test {
void resetLargestAllocation() {
    gLargest = 0;
}
size_t largestAllocation() {
    return gLargest;
}
long liveAllocations() {
    return gLive;
}
void resetPeakBytes() {
    gBaseBytes = gLiveBytes.load();
    gPeakBytes = gBaseBytes.load();
}
size_t peakBytes() {
    return gPeakBytes - gBaseBytes;
}
}  // namespace test
