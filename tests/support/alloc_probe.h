#pragma once
// Allocations of the test program that links alloc_probe.cpp (it replaces operator new): the
// largest single one since the last reset shows that a reader does not allocate what a stream
// merely claims; the peak of the bytes in use shows what a whole read costs; the live count
// shows leaks.

#include <cstddef>

namespace test {
void resetLargestAllocation();
size_t largestAllocation();
long liveAllocations();
// The most bytes in use at once since the last reset, less those in use at the reset.
void resetPeakBytes();
size_t peakBytes();
}  // namespace test
