// Range count of an 8-bit region: per row, a vector count (kernel table) of the pixels inside the range.
// This gives what a 256-entry histogram summed from lower to upper gives, without the
// per-pixel table increments. The total is unsigned 32-bit and wraps: a region of more than
// 2^32 pixels (rows may overlap) yields the true count modulo 2^32.
#include "common/image_access.h"
#include "stats/stats_kernel_table.h"
#include "stats/stats_kernels.h"

namespace kelvor {

void CountInRange_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t lower, uint8_t upper,
                     uint32_t* countOut) {
    const uint8_t span = uint8_t(upper - lower);
    uint32_t total = 0;
    for (int32_t y = 0; y < roi.height; ++y)
        total += statsKernels.countInSpan8u(rowAt(src, y, step), size_t(roi.width), lower, span);
    *countOut = total;
}

}  // namespace kelvor
