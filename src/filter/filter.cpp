// The two filter exports: argument checks in their documented orders, then the kernel.
// The 8-bit filter needs no scratch. The 16-bit filter checks its kernel and divisor, builds the
// scaled coefficients in scratch memory, and only then lets its convolution check the images.
//
// Both compute in floating point and so run under the default environment (common/fp_env.h),
// whatever the caller has set:
// - Filter_8u_C1R: the reciprocal divisor rule rounds 1 / divisor to single and multiplies in
//   double. Rounded down, single(1 / 6) falls below 1/6 and a sum of 3 over divisor 6 gives 0
//   instead of 1; flush-to-zero would change nothing, but the guard covers the call whole.
// - Filter_16s_C1R: the coefficients are rounded to single (the kernel values and their products
//   with single(1 / divisor)) and the window sums are rounded double additions, so every
//   result of a non-integer kernel depends on the rounding mode.
#include "filter/filter_internal.h"
#include "common/fp_env.h"
#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"

namespace generic {

Status Filter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                     const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
    const kelvor::FpEnvGuard fpEnv;
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (divisor == 0) return StatusDivisorError;  // before the steps
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    kelvor::FilterConvolve_8u(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
                              kelvor::filterDivisorPlan(divisor));
    return StatusOk;
}

Status Filter_16s_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize,
                      const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
    const kelvor::FpEnvGuard fpEnv;
    if (!kernel) return StatusNullPointerError;
    if (kernelSize.width < 1 || kernelSize.height < 1) return StatusSizeError;
    if (divisor == 0) return StatusDivisorError;
    const double reciprocal = 1.0 / static_cast<double>(divisor);
    // kW x kH can pass 32 bits; a count the allocator cannot serve is a memory error.
    const int64_t count = int64_t{kernelSize.width} * int64_t{kernelSize.height};
    kelvor::ScratchBuffer scaled(kelvor::alignedAlloc32(count));
    if (!scaled) return StatusMemoryError;
    kelvor::scaleFilterKernel(kernel, count, reciprocal, scaled.as<float>());
    return kelvor::FilterConvolve_16s32f(src, srcStep, dst, dstStep, roiSize, scaled.as<float>(), kernel,
                                         static_cast<float>(reciprocal), kernelSize, anchor);
}

}  // namespace generic
