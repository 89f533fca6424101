// The filter subsystem's kernel table: one pointer per row function, the baseline versions
// until the load hook installs the ones this processor allows (frame/isa_support.h). Every
// version of an entry gives the same bytes for every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_table.h"
#include "filter/filter_plans.h"
#include "filter/filter_window.h"
#include "frame/isa_support.h"
#include "kelvorfuncs.h"

namespace kelvor {

// One destination row of `width` pixels of the 8-bit filter, for one class of divisor (the
// plan's class is the entry's: rows8uOne for DivisorOne, and so on). `window` addresses the
// top-left window pixel of the row's first pixel; kernel holds kW x kH coefficients row-major,
// `lanes` their coefficient lanes (filter8uLanePlan, built once per call).
using Filter8uRowFn = void(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                           unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                           const Filter8uLanePlan& lanes);
// One destination row of the 16-bit filter whose coefficients have an integer form (`exact`,
// filter_plans.h); `kernel` holds the same coefficients as floats.
using Filter16sExactRowFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                 const FilterExactPlan& exact, unsigned char* out, int32_t width);
// The same for coefficients with an integer kernel plus correction form (`split`,
// filter_plans.h).
using Filter16sSplitRowFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                 const FilterSplitPlan& split, unsigned char* out, int32_t width);
// `height` destination rows of `width` pixels of the 16-bit filter with double sums over float
// coefficients, `outStep` bytes apart; row y's window starts y * w.srcStep bytes after `window`.
// (One call for the region, so that a version can sum two destination rows at once.)
using Filter16sRowsFn = void(const unsigned char* window, const FilterWindow& w, const float* kernel,
                             unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height);

#define KELVOR_FILTER_KERNELS(X)         \
    X(Filter8uRowFn, rows8uOne)          \
    X(Filter8uRowFn, rows8uShift)        \
    X(Filter8uRowFn, rows8uReciprocal)   \
    X(Filter16sExactRowFn, rows16sExact) \
    X(Filter16sSplitRowFn, rows16sSplit) \
    X(Filter16sRowsFn, rows16sDouble)

struct FilterKernels {
    KELVOR_FILTER_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (SSE2 on x86, the shared walk elsewhere), AVX2 (x86 builds with
// the AVX2 versions) and NEON (64-bit ARM builds), one template per entry (filter_vectors.h)
// instantiated for each; AVX2+FMA has only the double sums, the same template with fused
// multiply-adds.
namespace baseline {
KELVOR_FILTER_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_FILTER_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2fma {
Filter16sRowsFn rows16sDouble;
}
namespace neon {
KELVOR_FILTER_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
FilterKernels filterKernelsFor(const IsaSupport& isa);

// Written once at load by installFilterKernels (frame/kernel_tables.h), read by every call.
extern FilterKernels filterKernels;

}  // namespace kelvor
