// The row kernels behind the channel extraction and the fill, one set per instruction set
// (memory_kernel_table.h chooses). Every version of a kernel writes the same bytes for every
// input; they differ in vector width and in whether the stores bypass the caches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor {

// Regions that touch this many bytes (read plus written) are far larger than any cache: their
// destination is stored past the caches, which saves the read of every destination line that a
// cached store costs first (write-allocate). Below it the destination may well be cached, where
// plain stores are faster.
inline constexpr int64_t kStreamingBytes = int64_t{64} << 20;

// dst[x] = src[3x] for x < width (width >= 1). Reads exactly the bytes src[0 .. 3 (width - 1)];
// the caller guarantees that they share no byte with dst[0 .. width). The streaming versions
// close with a store fence, so their stores are ordered before whatever the caller does next.
using ExtractRowFn = void(const unsigned char* src, unsigned char* dst, size_t width);

// Stores the 32-bit pattern `bits` into count consecutive elements from dst (any address, count
// may be 0), element 0 at dst. Only bits are copied, so a float's signalling NaN and -0.0 arrive
// unchanged. The streaming versions close with a store fence.
using FillRunFn = void(unsigned char* dst, size_t count, uint32_t bits);

namespace baseline {
ExtractRowFn extractRow;
ExtractRowFn extractRowStreaming;
FillRunFn fillRun;
FillRunFn fillLargeRun;
}  // namespace baseline

#if KELVOR_X86
// Byte shuffles (pshufb) for the extraction; the fill has nothing to gain from them.
namespace ssse3 {
ExtractRowFn extractRow;
ExtractRowFn extractRowStreaming;
}  // namespace ssse3
#endif

#if KELVOR_AVX2_BUILT
namespace avx2 {
ExtractRowFn extractRow;
ExtractRowFn extractRowStreaming;
FillRunFn fillRun;
FillRunFn fillLargeRun;
}  // namespace avx2
#endif

}  // namespace kelvor
