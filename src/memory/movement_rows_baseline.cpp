// The baseline versions of the extraction and fill rows (movement_rows.h): SSE2 on x86, plain
// C++ elsewhere. SSE2 has no byte shuffle, so the extraction picks bytes out of 64-bit words
// with shifts and masks, which the compiler turns into vector shifts (the ssse3 versions shuffle
// bytes instead); the streaming fill stores 16 bytes at a time past the caches (movntdq, part
// of SSE2).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/image_access.h"
#include "memory/movement_rows.h"
#include "memory/row_ops.h"

#if KELVOR_X86
#include <emmintrin.h>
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

void fillRun(unsigned char* dst, size_t count, uint32_t bits) { FillElems<uint32_t>(dst, count, bits); }

// The pattern is stored 16 bytes at a time past the caches from the first 16-byte boundary of
// the destination on, phase-shifted to that boundary's byte position within its element (so any
// start works, odd ones included); the bytes before the boundary and the fewer than 16 after
// the last block are copied from the pattern at their own phase.
void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) {
#if KELVOR_X86
    const size_t bytes = count * 4;
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15;
    if (bytes < head + 16) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    const FillPattern pattern = fillPattern(bits);
    const size_t phase = head % 4;  // the boundary's byte within its element
    const size_t blocks = (bytes - head) / 16;
    std::memcpy(dst, pattern.bytes, head);
    unsigned char* body = dst + head;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern.bytes + phase));
    for (size_t b = 0; b < blocks; ++b) _mm_stream_si128(reinterpret_cast<__m128i*>(body + 16 * b), v);
    _mm_sfence();
    std::memcpy(body + 16 * blocks, pattern.bytes + phase, bytes - head - 16 * blocks);
#else
    FillElems<uint32_t>(dst, count, bits);
#endif
}

}  // namespace kelvor::baseline
