// The counting heap that test executables link in place of the library's malloc binding.
// It counts blocks and can make one chosen request fail, to reach every StatusMemoryError path.
#pragma once

#include <cstdint>

namespace testheap {

// Forget earlier counts; no request fails.
void reset();
// The n-th heap request from now (1 = the next one) returns null; 0 disables.
void failRequest(int64_t n);
// Requests seen since reset (failed ones included), blocks handed out, blocks released.
int64_t requests();
int64_t allocations();
int64_t releases();
// Size in bytes of the most recent successful request.
int64_t lastRequestBytes();

}  // namespace testheap
