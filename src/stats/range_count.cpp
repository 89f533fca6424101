// The range count export. Its checks run in their own order: the step before the size, and the
// range last. The result cell is cleared before the count and receives the total at the end.
#include "frame/generic_ops.h"
#include "stats/stats_kernels.h"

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
