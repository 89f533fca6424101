// The heap the fuzz harness links in place of the library's malloc binding (src/memory/heap.h),
// like the counting heap of the unit tests: it counts blocks, can make the n-th request fail, and
// fills every new block with a chosen byte, so that two runs of one call with different fills
// expose any scratch memory that is read before it is written.
#pragma once

#include <cstdint>

namespace fuzzheap {

// Forget earlier counts; no request fails; new blocks are filled with 0xBE.
void reset();
// The n-th heap request from now (1 = the next one) returns null; 0 disables.
void failRequest(int64_t n);
// The byte every later block is filled with.
void setFill(unsigned char fill);
// Requests since reset (failed ones included), blocks handed out, blocks released.
int64_t requests();
int64_t allocations();
int64_t releases();

}  // namespace fuzzheap
