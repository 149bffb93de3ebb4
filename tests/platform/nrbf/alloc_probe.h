#pragma once
// The largest single allocation of this test program since the last reset: shows that the
// reader does not allocate what a stream merely claims.

#include <cstddef>

namespace nrbf_test {
void resetLargestAllocation();
size_t largestAllocation();
}  // namespace nrbf_test
