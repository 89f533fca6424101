// What the filter folder shares between its entries and its kernels (nothing public).
#pragma once

#include <cstdint>

#include "filter/filter_divisor_plan.h"
#include "kelvorfuncs.h"

namespace kelvor {

// 8-bit convolution with 32-bit wrapping sums, divided by the plan's rule and saturated.
// Checks nothing: the arguments are valid.
void FilterConvolve_8u(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                       const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                       const FilterDivisorPlan& plan);

// Coefficients of the 16-bit filter with the division folded in: count = kW x kH values, each
// the coefficient in single precision, times single(reciprocal) when that is not 1.0.
void scaleFilterKernel(const Nuqi32s* kernel, int64_t count, double reciprocal, float* scaled);

// 16-bit convolution with single-precision coefficients and double sums, rounded half away
// from zero and saturated. `kernel` holds single(K * reciprocal) for the integer coefficients
// `integerKernel` (scaleFilterKernel), which only serve to find faster exact forms of the same
// sums. Checks its own pointers, sizes and steps first (in that order) and returns their status;
// steps are used in whole elements (byte step / 2, rounded down).
Status FilterConvolve_16s32f(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                             ImageSize roiSize, const float* kernel, const Nuqi32s* integerKernel,
                             float reciprocal, ImageSize kernelSize, ImagePoint anchor);

}  // namespace kelvor
