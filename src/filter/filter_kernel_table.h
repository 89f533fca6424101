// The filter subsystem's kernel table: one pointer per row function, the baseline versions
// until the load hook installs the ones this processor allows (frame/isa_support.h). Every
// version of an entry gives the same bytes for every input.
#pragma once

#include <cstdint>

#include "filter/filter_divisor_plan.h"
#include "filter/filter_exact_plan.h"
#include "filter/filter_window.h"
#include "frame/isa_support.h"
#include "kelvorfuncs.h"

namespace kelvor {

// One destination row of `width` pixels of the 8-bit filter, for one class of divisor (the
// plan's class is the entry's: rows8uOne for DivisorOne, and so on). `window` addresses the
// top-left window pixel of the row's first pixel; kernel holds kW x kH coefficients row-major.
using Filter8uRowFn = void(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                           unsigned char* out, int32_t width, const FilterDivisorPlan& plan);
// One destination row of the 16-bit filter whose coefficients have an integer form (`exact`,
// filter_exact_plan.h); `kernel` holds the same coefficients as floats.
using Filter16sExactRowFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                 const FilterExactPlan& exact, unsigned char* out, int32_t width);
// One destination row of the 16-bit filter with double sums over float coefficients.
using Filter16sRowFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                            unsigned char* out, int32_t width);

struct FilterKernels {
    Filter8uRowFn* rows8uOne;
    Filter8uRowFn* rows8uShift;
    Filter8uRowFn* rows8uReciprocal;
    Filter16sExactRowFn* rows16sExact;
    Filter16sRowFn* rows16sDouble;
};

// The versions. The baseline is SSE2 on x86 and the shared walk elsewhere; AVX2+FMA has only
// the double sums (its other entries are the AVX2 ones).
namespace baseline {
Filter8uRowFn rows8uOne, rows8uShift, rows8uReciprocal;
Filter16sExactRowFn rows16sExact;
Filter16sRowFn rows16sDouble;
}  // namespace baseline
namespace avx2 {
Filter8uRowFn rows8uOne, rows8uShift, rows8uReciprocal;
Filter16sExactRowFn rows16sExact;
Filter16sRowFn rows16sDouble;
}  // namespace avx2
namespace avx2fma {
Filter16sRowFn rows16sDouble;
}  // namespace avx2fma

// The versions `isa` allows, best first (pure: tests call it for every column).
FilterKernels filterKernelsFor(const IsaSupport& isa);

// Written once at load by installFilterKernels (frame/kernel_tables.h), read by every call.
extern FilterKernels filterKernels;

}  // namespace kelvor
