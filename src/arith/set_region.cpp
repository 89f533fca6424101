// Region fill with one value, 8-bit and 16-bit.
#include "arith/set_region.h"

#include <algorithm>
#include <cstddef>

#include "common/image_access.h"
#include "common/image_checks.h"
#include "common/row_blocks.h"

namespace kelvor {
namespace {

// Each row is written from one local block of copies of the value (common/row_blocks.h).
template <typename T> Status fillRegion(T value, T* dst, int32_t dstStep, ImageSize roi) {
    if (const Status s = checkImage(dst, dstStep, roi); s != StatusOk) return s;
    T block[kRowBlock];
    std::fill(block, block + kRowBlock, value);
    const ptrdiff_t width = roi.width;
    for (int32_t y = 0; y < roi.height; ++y) fillRowFromBlock(rowAt(dst, y, dstStep), width, block);
    return StatusOk;
}

}  // namespace

Status setRegion_8u(uint8_t value, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    return fillRegion(value, dst, dstStep, roi);
}
Status setRegion_16s(int16_t value, int16_t* dst, int32_t dstStep, ImageSize roi) {
    return fillRegion(value, dst, dstStep, roi);
}

}  // namespace kelvor
