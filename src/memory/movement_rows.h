// The row kernels behind the channel extraction and the fill: their types and the size from
// which the stores bypass the caches (memory_kernel_table.h lists the kernels and their
// versions). Every version of a kernel writes the same bytes for every
// input; they differ in vector width and in whether the stores bypass the caches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor {

// Regions that touch this many bytes (read plus written) are far larger than any cache: their
// destination is stored past the caches, which saves the read of every destination line that a
// cached store costs first (write-allocate). Below it the destination may well be cached, where
// plain stores are faster. Measured with bench/memory bench_memory_versions on an AMD EPYC
// (x86-64, AVX2, 32 MiB last-level cache), medians of three: at 1920x1080 the cached AVX2 fill
// takes 0.10 ms against 0.24 ms streaming (8 MiB) and the cached extraction 0.12 ms against
// 0.32 ms; at 7680x4320 the fill takes 6.1 ms cached against 4.2 ms streaming (132 MiB) and
// the extraction 5.1 ms against 4.1 ms. The limit lies between the two sizes measured; the
// benchmark does not place it more closely.
inline constexpr int64_t kStreamingBytes = int64_t{64} << 20;

// dst[x] = src[3x] for x < width (width >= 1). Reads exactly the bytes src[0 .. 3 (width - 1)];
// the caller guarantees that they share no byte with dst[0 .. width). The streaming versions
// close with a store fence, so their stores are ordered before whatever the caller does next.
using ExtractRowFn = void(const unsigned char* src, unsigned char* dst, size_t width);

// Stores the 32-bit pattern `bits` into count consecutive elements from dst (any address, count
// may be 0), element 0 at dst. Only bits are copied, so a float's signalling NaN and -0.0 arrive
// unchanged. The streaming versions close with a store fence.
using FillRunFn = void(unsigned char* dst, size_t count, uint32_t bits);

}  // namespace kelvor
