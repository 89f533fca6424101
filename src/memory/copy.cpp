// Region copy of 8-bit images and the extraction of one channel of a three-channel 8-bit image.
// Both work top row first, each row lowest address first, so buffers that overlap (which the
// caller may pass) get the element-by-element result.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "frame/image_access.h"
#include "memory/movement_kernels.h"
#include "memory/row_ops.h"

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

}  // namespace

void ExtractChannel_8u_C3C1(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    auto* d = reinterpret_cast<unsigned char*>(dst);
    for (int32_t y = 0; y < roi.height; ++y)
        ExtractChannelRow_8u_C3C1(rowAt(s, y, srcStep), rowAt(d, y, dstStep), size_t(roi.width));
}

}  // namespace kelvor

namespace generic {

namespace {

// The checks of both copies, in the common order.
Status checkCopy(const void* src, int32_t srcStep, const void* dst, int32_t dstStep, ImageSize roi) {
    if (!src || !dst)                    return StatusNullPointerError;
    if (roi.width < 1 || roi.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1)      return StatusStepError;
    return StatusOk;
}

}  // namespace

Status Copy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = checkCopy(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::CopyRows_8u(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

// src points into the channel to take: byte 3x of each source row goes to byte x.
Status Copy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = checkCopy(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::ExtractChannel_8u_C3C1(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

}  // namespace generic
