// Drivers that run a row function over the rows of a region. A row function handles n
// elements of one row, element 0 first, with the element-by-element result even where the two
// rows overlap (convert_rows.h); the drivers call it once per row, usually through the kernel
// table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "kelvorfuncs.h"

namespace kelvor {

// The element count of a region whose two images are both stored without gaps (each step is
// exactly the row's bytes: width x element size), so that the region is one contiguous run of
// width x height elements; 0 when either image has gaps. The products are 64-bit, since
// width x element size and width x height can pass 32 bits; a run whose byte count would not
// fit ptrdiff_t also gives 0 (only possible on 32-bit hosts, where no real image is so large).
inline int64_t gaplessRun(ImageSize roi, int32_t srcStep, int64_t srcElemSize, int32_t dstStep, int64_t dstElemSize) {
    const int64_t width = roi.width;
    if (int64_t{srcStep} != width * srcElemSize || int64_t{dstStep} != width * dstElemSize) return 0;
    const int64_t count = width * int64_t{roi.height};
    const int64_t largest = srcElemSize > dstElemSize ? srcElemSize : dstElemSize;
    return count <= int64_t(PTRDIFF_MAX) / largest ? count : 0;
}

// row(const unsigned char* in, unsigned char* out, ptrdiff_t n) for every row of the region,
// top row first, each image advancing by its own byte step. A region whose two images are both
// gapless is one row of width x height elements, which saves the per-row overhead on narrow
// images; the results are the same (consecutive rows do not overlap).
template <typename S, typename D, typename Row>
inline void forRegion(const S* src, int32_t srcStep, D* dst, int32_t dstStep, ImageSize roi, Row row) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    if (const int64_t run = gaplessRun(roi, srcStep, sizeof(S), dstStep, sizeof(D)); run > 0) {
        row(in, out, ptrdiff_t(run));
        return;
    }
    for (int32_t y = 0; y < roi.height; ++y) row(rowAt(in, y, srcStep), rowAt(out, y, dstStep), ptrdiff_t(roi.width));
}

}  // namespace kelvor
