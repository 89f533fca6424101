// Region fill with one value, 8-bit and 16-bit.
#include "arith/set_region.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "arith/block_rows.h"
#include "common/image_access.h"

namespace kelvor {
namespace {

// Each row is written from one block of copies of the value, a whole block at a time and then
// the rest: plain copies, whatever the row's alignment.
template <typename T> Status fillRegion(T value, T* dst, int32_t dstStep, ImageSize roi) {
    if (!dst) return StatusNullPointerError;
    if (roi.height < 1 || roi.width < 1) return StatusSizeError;
    if (dstStep < 1) return StatusStepError;
    T block[kArithBlock];
    std::fill(block, block + kArithBlock, value);
    const ptrdiff_t width = roi.width;
    for (int32_t y = 0; y < roi.height; ++y) {
        auto* row = reinterpret_cast<unsigned char*>(rowAt(dst, y, dstStep));
        ptrdiff_t i = 0;
        for (; width - i >= kArithBlock; i += kArithBlock)
            std::memcpy(row + i * ptrdiff_t(sizeof(T)), block, sizeof block);
        std::memcpy(row + i * ptrdiff_t(sizeof(T)), block, size_t(width - i) * sizeof(T));
    }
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
