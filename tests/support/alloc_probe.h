#pragma once
// Allocations of this test program: the largest single one since the last reset shows that
// the reader does not allocate what a stream merely claims; the live count shows leaks.

#include <cstddef>

namespace nrbf_test {
void resetLargestAllocation();
size_t largestAllocation();
long liveAllocations();
}  // namespace nrbf_test
