// FilterConvolve_8u: the 8-bit kernel. The window sum T is a 32-bit two's-complement value
// (held in uint32_t, see filter_window.h); the divisor's class picks one row function of the
// kernel table (filter_kernel_table.h), so that no pixel pays for the choice.
#include "filter/filter_internal.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"

namespace kelvor {

void FilterConvolve_8u(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                       const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                       const FilterDivisorPlan& plan) {
    Filter8uRowFn* const row = plan.divisorClass == DivisorOne     ? filterKernels.rows8uOne
                               : plan.divisorClass == DivisorShift ? filterKernels.rows8uShift
                                                                   : filterKernels.rows8uReciprocal;
    filterRows(src, srcStep, dst, dstStep, roiSize, kernelSize, anchor,
               [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                   row(window, w, kernel, out, roiSize.width, plan);
               });
}

}  // namespace kelvor
