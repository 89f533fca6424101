// Region copy of 8-bit images and the extraction of one channel of a three-channel 8-bit image.
// Both work top row first, each row lowest address first, so buffers that overlap (which the
// caller may pass) get the element-by-element result.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "common/gapless_region.h"
#include "common/image_checks.h"
#include "common/image_access.h"
#include "memory/movement_kernels.h"
#include "memory/memory_kernel_table.h"
#include "memory/row_ops.h"

namespace kelvor {

void CopyRows_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    auto* d = reinterpret_cast<unsigned char*>(dst);
    // Rows stored without gaps on both sides form one row of width * height bytes
    // (common/gapless_region.h), and copying that row forward is the same sequence of element
    // copies as copying row after row.
    if (const int64_t total = gaplessRun(roi, srcStep, 1, dstStep, 1); total > 0) {
        CopyElemsForward<uint8_t>(s, d, size_t(total));
        return;
    }
    for (int32_t y = 0; y < roi.height; ++y)
        CopyElemsForward<uint8_t>(rowAt(s, y, srcStep), rowAt(d, y, dstStep), size_t(roi.width));
}

// Rows whose source bytes and destination share no byte go through the kernel table, from
// kStreamingBytes on (read plus written) with the streaming version; destination rows that
// overlap one another keep the cached stores. Overlapping buffers go one byte at a time, each
// read after every earlier write.
void ExtractChannel_8u_C3C1(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    auto* d = reinterpret_cast<unsigned char*>(dst);
    const bool streaming = int64_t{roi.height} * int64_t{roi.width} * 4 >= kStreamingBytes && dstStep >= roi.width;
    ExtractRowFn* const extract = streaming ? memoryKernels.extractRowStreaming : memoryKernels.extractRow;
    const size_t width = size_t(roi.width);
    for (int32_t y = 0; y < roi.height; ++y) {
        const unsigned char* in = rowAt(s, y, srcStep);
        unsigned char* out = rowAt(d, y, dstStep);
        if (bytesDisjoint(in, 3 * (width - 1) + 1, out, width))
            extract(in, out, width);
        else
            for (size_t x = 0; x < width; ++x) out[x] = in[3 * x];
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
