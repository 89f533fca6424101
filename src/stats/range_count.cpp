// The range count: the export and its region kernel. The export's checks run in their own
// order: the step before the size, and the range last. The result cell is cleared before the
// count and receives the total at the end.
//
// Per row, a vector count (kernel table) of the pixels inside the range. This gives what a
// 256-entry histogram summed from lower to upper gives, without the per-pixel table increments.
// The total is unsigned 32-bit and wraps: a region of more than 2^32 pixels (rows may overlap)
// yields the true count modulo 2^32.
#include "common/image_access.h"
#include "frame/generic_ops.h"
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

namespace generic {

Status CountInRange_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* countOut,
                           Nuqi8u lower, Nuqi8u upper) {
    if (!src || !countOut)                       return StatusNullPointerError;
    if (srcStep < 1)                             return StatusStepError;
    if (roiSize.width < 1 || roiSize.height < 1) return StatusSizeError;
    if (lower > upper)                           return StatusRangeError;
    *countOut = 0;
    uint32_t count = 0;
    kelvor::CountInRange_8u(src, srcStep, roiSize, lower, upper, &count);
    *countOut = static_cast<Nuqi32s>(count);  // modulo 2^32, as the count itself
    return StatusOk;
}

}  // namespace generic
