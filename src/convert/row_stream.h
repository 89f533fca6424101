// Drivers that run a row function over the rows of a region. A row function handles n
// elements of one row, element 0 first, with the element-by-element result even where the two
// rows overlap (convert_rows.h); the drivers call it once per row, usually through the kernel
// table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/gapless_region.h"
#include "common/image_access.h"
#include "kelvorfuncs.h"

namespace kelvor {

// row(const unsigned char* in, unsigned char* out, ptrdiff_t n) for every row of the region,
// top row first, each image advancing by its own byte step. A region whose two images are both
// gapless is one row of width x height elements (common/gapless_region.h).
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
