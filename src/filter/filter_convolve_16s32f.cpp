// FilterConvolve_16s32f: the 16-bit kernel over single-precision coefficients that already
// include the division, with double sums.
#include "filter/filter_exact_plan.h"
#include "filter/filter_internal.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"

namespace kelvor {

Status FilterConvolve_16s32f(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                             ImageSize roiSize, const float* kernel, ImageSize kernelSize, ImagePoint anchor) {
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    // Rows are srcStep / 2 and dstStep / 2 whole elements apart (rounded down: an odd step loses
    // its last byte), i.e. the byte steps rounded down to even.
    FilterExactPlan plan;
    const FilterExactPlan* exact =
        filterExactPlan(kernel, int64_t{kernelSize.width} * kernelSize.height, plan) ? &plan : nullptr;
    filterRows(src, evenStep(srcStep), dst, evenStep(dstStep), roiSize, kernelSize, anchor,
               [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                   if (exact)
                       filterKernels.rows16sExact(window, w, kernel, *exact, out, roiSize.width);
                   else
                       filterKernels.rows16sDouble(window, w, kernel, out, roiSize.width);
               });
    return StatusOk;
}

}  // namespace kelvor
