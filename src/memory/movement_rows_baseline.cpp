// The baseline versions of the extraction and fill rows (memory_kernel_table.h): SSE2 on x86,
// plain C++ elsewhere. The extraction is written for this column alone: SSE2 has no byte
// shuffle, which the vector extraction of movement_vectors.h is built on, so it picks bytes out
// of 64-bit words with shifts and masks, which the compiler turns into vector shifts. The
// streaming fill is the one of movement_vectors.h on 16-byte vectors (movntdq is part of SSE2).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/image_access.h"
#include "memory/memory_kernel_table.h"
#include "memory/movement_rows.h"
#include "memory/row_ops.h"

#if KELVOR_X86
#include "common/simd/simd_sse2.h"
#include "memory/movement_vectors.h"
#endif

namespace kelvor::baseline {
namespace {

// Eight destination bytes from 24 source bytes (eight pixels), as 64-bit words read in
// little-endian order: byte k of the 24 is bits 8(k mod 8) .. 8(k mod 8) + 7 of word k / 8.
// Destination byte i is source byte 3i, so every output byte is one masked, shifted byte.
constexpr uint64_t pickEveryThirdByte(uint64_t w0, uint64_t w1, uint64_t w2) {
    return (w0 & 0xFF)                            // byte 0  -> 0
           | ((w0 >> 16) & 0xFF00)                // byte 3  -> 1
           | ((w0 >> 32) & 0xFF0000)              // byte 6  -> 2
           | ((w1 << 16) & 0xFF000000)            // byte 9  -> 3
           | (w1 & 0xFF00000000)                  // byte 12 -> 4
           | ((w1 >> 16) & 0xFF0000000000)        // byte 15 -> 5
           | ((w2 << 32) & 0xFF000000000000)      // byte 18 -> 6
           | ((w2 << 16) & 0xFF00000000000000);   // byte 21 -> 7
}
static_assert(pickEveryThirdByte(0x0706050403020100, 0x0F0E0D0C0B0A0908, 0x1716151413121110) ==
              0x15120F0C09060300);

// Pixels per block: 24 words in and 8 words out through local arrays of constant length, which
// the compiler turns into vector shifts and masks. A block or group of n pixels reads 3n bytes,
// two more than its last pixel needs; a block runs only while a pixel follows it, so those two
// bytes are still bytes of that pixel.
constexpr size_t kBlock = 64;
constexpr size_t kGroup = 8;

void pickBlock(const unsigned char* src, uint64_t (&out)[kBlock / 8]) {
    uint64_t in[3 * kBlock / 8];
    std::memcpy(in, src, sizeof in);
    for (size_t g = 0; g < kBlock / 8; ++g) out[g] = pickEveryThirdByte(in[3 * g], in[3 * g + 1], in[3 * g + 2]);
}

uint64_t pickGroup(const unsigned char* src) {
    uint64_t in[3];
    std::memcpy(in, src, sizeof in);
    return pickEveryThirdByte(in[0], in[1], in[2]);
}

}  // namespace

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) {
    size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + kBlock < width; x += kBlock) {
            uint64_t out[kBlock / 8];
            pickBlock(src + 3 * x, out);
            std::memcpy(dst + x, out, sizeof out);
        }
        for (; x + kGroup < width; x += kGroup) storeAt<uint64_t>(dst + x, pickGroup(src + 3 * x));
    }
    for (; x < width; ++x) dst[x] = src[3 * x];
}

// The shifts and masks above produce the destination more slowly than the memory takes it
// (about 4.7 GB/s of destination bytes at 7680x4320 on the development machine, a third of what
// the shuffle versions reach), so storing past the caches saves nothing here: streaming these
// blocks measured 3.7 GB/s. Large regions use the cached row.
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) { extractRow(src, dst, width); }

// FillElems: runs of 64 bytes built once and copied whole, which the compiler stores as vectors.
void fillRun(unsigned char* dst, size_t count, uint32_t bits) { FillElems<uint32_t>(dst, count, bits); }

void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) {
#if KELVOR_X86
    vec::fillLargeRun<Sse2>(dst, count, bits);
#else
    FillElems<uint32_t>(dst, count, bits);
#endif
}

}  // namespace kelvor::baseline
