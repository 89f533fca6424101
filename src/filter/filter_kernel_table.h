// The filter subsystem's kernel table: one pointer per row function, the baseline versions
// until the load hook installs the ones this processor allows (frame/isa_support.h). Every
// version of an entry gives the same bytes for every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/filter_divisor_plan.h"
#include "filter/filter_exact_plan.h"
#include "filter/filter_split_plan.h"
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
// The same for coefficients with an integer kernel plus correction form (`split`,
// filter_split_plan.h).
using Filter16sSplitRowFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                 const FilterSplitPlan& split, unsigned char* out, int32_t width);
// `height` destination rows of `width` pixels of the 16-bit filter with double sums over float
// coefficients, `outStep` bytes apart; row y's window starts y * w.srcStep bytes after `window`.
// (The versions share each converted source row between two destination rows.)
using Filter16sRowsFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                             unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height);

struct FilterKernels {
    Filter8uRowFn* rows8uOne;
    Filter8uRowFn* rows8uShift;
    Filter8uRowFn* rows8uReciprocal;
    Filter16sExactRowFn* rows16sExact;
    Filter16sSplitRowFn* rows16sSplit;
    Filter16sRowsFn* rows16sDouble;
};

// The versions. The baseline is SSE2 on x86 and the shared walk elsewhere; AVX2+FMA has only
// the double sums (its other entries are the AVX2 ones).
namespace baseline {
Filter8uRowFn rows8uOne, rows8uShift, rows8uReciprocal;
Filter16sExactRowFn rows16sExact;
Filter16sSplitRowFn rows16sSplit;
Filter16sRowsFn rows16sDouble;
}  // namespace baseline
namespace avx2 {
Filter8uRowFn rows8uOne, rows8uShift, rows8uReciprocal;
Filter16sExactRowFn rows16sExact;
Filter16sSplitRowFn rows16sSplit;
Filter16sRowsFn rows16sDouble;
}  // namespace avx2
namespace avx2fma {
Filter16sRowsFn rows16sDouble;
}  // namespace avx2fma

// The versions `isa` allows, best first (pure: tests call it for every column).
FilterKernels filterKernelsFor(const IsaSupport& isa);

// Written once at load by installFilterKernels (frame/kernel_tables.h), read by every call.
extern FilterKernels filterKernels;

}  // namespace kelvor
