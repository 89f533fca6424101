// Region copy of 8-bit images and the extraction of one channel of a three-channel 8-bit image.
// Both work top row first, each row lowest address first, so buffers that overlap (which the
// caller may pass) get the element-by-element result.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "frame/image_checks.h"
#include "frame/image_access.h"
#include "frame/isa_clones.h"
#include "memory/movement_kernels.h"
#include "memory/row_ops.h"

#if KELVOR_ISA_CLONES_ACTIVE
#include <immintrin.h>
#endif

namespace kelvor {

void CopyRows_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    auto* d = reinterpret_cast<unsigned char*>(dst);
    // Rows stored without gaps on both sides form one row of width * height bytes, and copying
    // that row forward is the same sequence of element copies as copying row after row.
    const int64_t total = int64_t{roi.width} * roi.height;
    if (srcStep == roi.width && dstStep == roi.width && uint64_t(total) <= PTRDIFF_MAX) {
        CopyElemsForward<uint8_t>(s, d, size_t(total));
        return;
    }
    for (int32_t y = 0; y < roi.height; ++y)
        CopyElemsForward<uint8_t>(rowAt(s, y, srcStep), rowAt(d, y, dstStep), size_t(roi.width));
}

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
// the compiler turns into vector shifts and masks.
constexpr size_t kChannelBlock = 64;
constexpr size_t kChannelGroup = 8;

void ExtractChannelRow_8u_C3C1(const unsigned char* src, unsigned char* dst, size_t width) {
    // Bytes read: offsets 0, 3, ..., 3 * (width - 1) of the source row.
    const size_t srcBytes = 3 * (width - 1) + 1;
    size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (bytesDisjoint(src, srcBytes, dst, width)) {
            // A block or group of n pixels reads 3n bytes, two more than its last pixel needs;
            // the row's last pixel is always left to the byte loop, so those two bytes are
            // still pixels of the row.
            for (; x + kChannelBlock < width; x += kChannelBlock) {
                uint64_t in[3 * kChannelBlock / 8];
                uint64_t out[kChannelBlock / 8];
                std::memcpy(in, src + 3 * x, sizeof in);
                for (size_t g = 0; g < kChannelBlock / 8; ++g)
                    out[g] = pickEveryThirdByte(in[3 * g], in[3 * g + 1], in[3 * g + 2]);
                std::memcpy(dst + x, out, sizeof out);
            }
            for (; x + kChannelGroup < width; x += kChannelGroup) {
                uint64_t in[3];
                std::memcpy(in, src + 3 * x, sizeof in);
                storeAt<uint64_t>(dst + x, pickEveryThirdByte(in[0], in[1], in[2]));
            }
        }
    }
    // Overlapping buffers (and the row's end): one byte at a time, each read after every
    // earlier write.
    for (; x < width; ++x) dst[x] = src[3 * x];
}

// Regions that touch this many bytes (read plus written) are far larger than any cache: their
// destination rows are stored past the caches where the instruction set allows, which saves the
// read of every destination line that a cached store costs first.
constexpr int64_t kStreamingBytes = int64_t{64} << 20;

// A row of such a region whose source and destination share no byte. The baseline version is
// the row loop above. The AVX2 version picks 16 bytes out of 48 with three byte shuffles (bytes
// 0, 3, .. 15 of the first 16, 2, 5, .. 14 of the next, 1, 4, .. 13 of the last; the other lanes
// cleared and the three ORed) and stores them with non-temporal stores from the first 16-byte
// boundary of the destination on; the bytes before it and the row's end (at least its last
// pixel, so that no read passes byte 3 (width - 1)) go one at a time. The fence orders the
// stores before whatever follows. The bytes are the same either way.
KELVOR_ISA_BASELINE_VERSION void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    ExtractChannelRow_8u_C3C1(src, dst, width);
}
#if KELVOR_ISA_CLONES_ACTIVE
KELVOR_ISA_AVX2_VERSION void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    size_t x = 0;
    for (; x < width && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = src[3 * x];
    const __m128i pickA = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i pickB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i pickC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    for (; x + 16 < width; x += 16) {
        const unsigned char* p = src + 3 * x;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, pickA), _mm_shuffle_epi8(b, pickB)),
                                         _mm_shuffle_epi8(c, pickC));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    _mm_sfence();
    for (; x < width; ++x) dst[x] = src[3 * x];
}
#endif

}  // namespace

void ExtractChannel_8u_C3C1(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    auto* d = reinterpret_cast<unsigned char*>(dst);
    // Destination rows that overlap one another keep the cached stores.
    const bool streaming = int64_t{roi.height} * int64_t{roi.width} * 4 >= kStreamingBytes && dstStep >= roi.width;
    for (int32_t y = 0; y < roi.height; ++y) {
        const unsigned char* in = rowAt(s, y, srcStep);
        unsigned char* out = rowAt(d, y, dstStep);
        const size_t width = size_t(roi.width);
        if (streaming && bytesDisjoint(in, 3 * (width - 1) + 1, out, width))
            extractRowStreaming(in, out, width);
        else
            ExtractChannelRow_8u_C3C1(in, out, width);
    }
}

}  // namespace kelvor

namespace generic {

Status Copy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::CopyRows_8u(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

// src points into the channel to take: byte 3x of each source row goes to byte x.
Status Copy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::ExtractChannel_8u_C3C1(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

}  // namespace generic
