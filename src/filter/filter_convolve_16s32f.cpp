// FilterConvolve_16s32f: the 16-bit kernel over single-precision coefficients that already
// include the division, with double sums.
#include "filter/filter_exact_plan.h"
#include "filter/filter_internal.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_split_plan.h"
#include "filter/filter_window.h"

namespace kelvor {

Status FilterConvolve_16s32f(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                             ImageSize roiSize, const float* kernel, const Nuqi32s* integerKernel,
                             float reciprocal, ImageSize kernelSize, ImagePoint anchor) {
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    // Rows are srcStep / 2 and dstStep / 2 whole elements apart (rounded down: an odd step loses
    // its last byte), i.e. the byte steps rounded down to even.
    // The fastest form of the same sums that applies: integer sums of 16-bit coefficients
    // (filter_exact_plan.h), integer sums of the kernel and of its rounding corrections
    // (filter_split_plan.h), or the double sums themselves.
    const int64_t count = int64_t{kernelSize.width} * kernelSize.height;
    FilterExactPlan exact;
    FilterSplitPlan split;
    if (filterExactPlan(kernel, count, exact)) {
        filterRows(src, evenStep(srcStep), dst, evenStep(dstStep), roiSize, kernelSize, anchor,
                   [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                       filterKernels.rows16sExact(window, w, kernel, exact, out, roiSize.width);
                   });
    } else if (filterSplitPlan(integerKernel, kernel, count, reciprocal, split)) {
        filterRows(src, evenStep(srcStep), dst, evenStep(dstStep), roiSize, kernelSize, anchor,
                   [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                       filterKernels.rows16sSplit(window, w, kernel, split, out, roiSize.width);
                   });
    } else {
        // One call for the region: the versions work on pairs of rows.
        const FilterWindow w{kernelSize.width, kernelSize.height, evenStep(srcStep)};
        filterKernels.rows16sDouble(firstWindow(src, w, anchor), w, kernel,
                                    reinterpret_cast<unsigned char*>(dst), evenStep(dstStep), roiSize.width,
                                    roiSize.height);
    }
    return StatusOk;
}

}  // namespace kelvor
