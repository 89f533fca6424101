// The two filter exports: argument checks in their documented orders, the call's plan, then the
// row functions of the kernel table (filter_kernel_table.h) over every row of the region.
// The 8-bit filter needs no scratch. The 16-bit filter checks its kernel and divisor, builds the
// scaled coefficients in scratch memory, and only then checks the images.
//
// Both compute in floating point and so run under the default environment (common/fp_env.h),
// whatever the caller has set:
// - Filter_8u_C1R: the reciprocal divisor rule rounds 1 / divisor to single and multiplies in
//   double. Rounded down, single(1 / 6) falls below 1/6 and a sum of 3 over divisor 6 gives 0
//   instead of 1; flush-to-zero would change nothing, but the guard covers the call whole.
// - Filter_16s_C1R: the coefficients are rounded to single (the kernel values and their products
//   with single(1 / divisor)) and the window sums are rounded double additions, so every
//   result of a non-integer kernel depends on the rounding mode.
#include <bit>
#include <cmath>
#include <cstdlib>

#include "common/fp_env.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_plans.h"
#include "filter/filter_window.h"
#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"

namespace kelvor {

// ---- The plans (filter_plans.h) ------------------------------------------------------------
FilterDivisorPlan filterDivisorPlan(int32_t divisor) {
    if (divisor == 1) return {DivisorOne, 0, 0, 1.0f};
    // A positive power of two from 2 upward; a negative divisor, even -2^31, never shifts.
    if (divisor > 1 && std::has_single_bit(static_cast<uint32_t>(divisor)))
        return {DivisorShift, std::countr_zero(static_cast<uint32_t>(divisor)), 1, 1.0f};
    // The quotient is formed in double and only then rounded to single precision.
    return {DivisorReciprocal, 0, 0, static_cast<float>(1.0 / static_cast<double>(divisor))};
}

void scaleFilterKernel(const Nuqi32s* kernel, int64_t count, double reciprocal, float* scaled) {
    const float s = static_cast<float>(reciprocal);  // rounded to single
    // Only divisor 1 gives exactly 1.0 (every other |1 / divisor| is at most 0.5): the
    // coefficients stay as converted.
    if (s == 1.0f) {
        for (int64_t i = 0; i < count; ++i) scaled[i] = static_cast<float>(kernel[i]);  // nearest float
        return;
    }
    // The product of two floats is formed in double, then rounded to single.
    for (int64_t i = 0; i < count; ++i)
        scaled[i] =
            static_cast<float>(static_cast<double>(static_cast<float>(kernel[i])) * static_cast<double>(s));
}

void filter8uLanePlan(const Nuqi32s* kernel, int64_t kW, int64_t kH, Filter8uLanePlan& plan) {
    const int64_t count = kW * kH;  // below 2^62: both are 32-bit sizes
    plan.pairs = pairLaneCount(kW, kH) <= kMaxPairLanes && coefficientsFitInt16(kernel, count);
    plan.narrow = count <= kMaxPairLanes && sums8uFit16(kernel, count);
    if (plan.pairs) pairLanes(kernel, kW, kH, plan.pair);
    if (plan.narrow) narrowLanes8u(kernel, kW, kH, plan.narrow16);
    plan.bytes = plan.pairs && byteLanes8u(plan.pair, pairLaneCount(kW, kH), plan.bytePair, plan.groupEnd);
    plan.byteVectors = plan.bytes && pairLaneCount(kW, kH) <= kFilterByteVectorLanes;
    if (plan.byteVectors)
        for (int64_t j = 0; j < pairLaneCount(kW, kH); ++j)
            for (int64_t l = 0; l < kFilterByteVectorInts; ++l) plan.byteVector[j * kFilterByteVectorInts + l] = plan.bytePair[j];
}

bool filterExactPlan(const float* kernel, int64_t kW, int64_t kH, FilterExactPlan& plan) {
    const int64_t count = kW * kH;
    if (kW < 1 || kH < 1 || count > kExactPlanMaxCoefficients) return false;
    // Each nonzero coefficient as odd * 2^e: frexp gives c = f * 2^x with 0.5 <= |f| < 1, so
    // f * 2^24 is an integer (a float has 24 significant bits); its trailing zero bits move to e.
    int32_t odd[kExactPlanMaxCoefficients];
    int32_t exponent[kExactPlanMaxCoefficients];
    int32_t emin = 0;
    bool any = false;
    for (int64_t i = 0; i < count; ++i) {
        const float c = kernel[i];
        if (!std::isfinite(c)) return false;
        if (c == 0.0f) {
            odd[i] = 0;
            exponent[i] = 0;
            continue;
        }
        int x = 0;
        const double f = std::frexp(static_cast<double>(c), &x);
        int32_t m = static_cast<int32_t>(f * 16777216.0);  // exact: |f| * 2^24 < 2^24
        int32_t e = x - 24;
        while ((m & 1) == 0) {
            m /= 2;
            ++e;
        }
        odd[i] = m;
        exponent[i] = e;
        emin = any && emin < e ? emin : e;
        any = true;
    }
    int64_t magnitude = 0;
    for (int64_t i = 0; i < count; ++i) {
        int64_t m = odd[i];
        if (m != 0) {
            const int32_t shift = exponent[i] - emin;
            if (shift > 15) return false;  // |M| would pass 2^15
            m *= int64_t{1} << shift;
            if (m < -32768 || m > 32767) return false;
        }
        plan.coefficient[i] = static_cast<int16_t>(m);
        magnitude += m < 0 ? -m : m;
        if (magnitude * 32768 >= (int64_t{1} << 31)) return false;
    }
    plan.exponent = emin;
    evenOddLanes(plan.coefficient, kW, kH, plan.lanes);  // at most kExactPlanMaxLanes
    return true;
}

namespace {

// The exponent of the last bit of a nonzero finite float: f = m * 2^x with 0.5 <= |m| < 1 and
// 24 significant bits (the coefficients are normal: |c| >= 2^-31 for a nonzero integer K).
int32_t lastBitExponent(float f) {
    int x = 0;
    std::frexp(static_cast<double>(f), &x);
    return x - 24;
}

}  // namespace

bool filterSplitPlan(const Nuqi32s* kernel, const float* scaled, int64_t kW, int64_t kH, float reciprocal,
                     FilterSplitPlan& plan) {
    const int64_t count = kW * kH;
    if (kW < 1 || kH < 1 || count > kSplitPlanMaxCoefficients) return false;
    if (!std::isfinite(reciprocal) || reciprocal == 0.0f) return false;
    int32_t q = lastBitExponent(reciprocal);
    for (int64_t i = 0; i < count; ++i) {
        if (!std::isfinite(scaled[i])) return false;
        if (scaled[i] != 0.0f && lastBitExponent(scaled[i]) < q) q = lastBitExponent(scaled[i]);
    }
    // R and every c / 2^q are integers (each a float whose last bit is at least 2^q); R below 2^40
    // and c / 2^q below 2^62 keep the products and differences below in int64_t. Their
    // conversions to int64_t (x87 instructions on 32-bit x86) are exact whatever the x87 control
    // word says: the values are integers with at most 24 significant bits, and a truncating
    // conversion sets its own rounding.
    const double r = std::ldexp(static_cast<double>(reciprocal), -q);
    if (std::fabs(r) >= 0x1p40) return false;
    const auto R = static_cast<int64_t>(r);
    int64_t sumK = 0, sumE = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t k = kernel[i];
        if (k < -32768 || k > 32767) return false;
        const double cq = std::ldexp(static_cast<double>(scaled[i]), -q);
        if (std::fabs(cq) >= 0x1p62) return false;
        const int64_t e = static_cast<int64_t>(cq) - int64_t{k} * R;  // c = 2^q * (K * R + E) exactly
        if (e < -32768 || e > 32767) return false;
        plan.integer[i] = static_cast<int16_t>(k);
        plan.residue[i] = static_cast<int16_t>(e);
        sumK += std::llabs(int64_t{k});
        sumE += std::llabs(e);
    }
    if (sumK * 32768 >= (int64_t{1} << 31) || sumE * 32768 >= (int64_t{1} << 31)) return false;
    // 32768 * (sum |K| * |R| + sum |E|) < 2^53: sum |K| < 2^16 and |R| < 2^40, so no overflow.
    if (sumK * std::llabs(R) + sumE >= (int64_t{1} << 38)) return false;
    plan.unitExponent = q;
    plan.scale = r;
    plan.unit = std::ldexp(1.0, q);
    // sum |E| is below 2^16 (checked above): 32768 times it and the scaling by 2^q are exact.
    plan.corrections = sumE != 0;
    plan.bound = std::ldexp(32768.0 * static_cast<double>(sumE), q);
    pairLanes(plan.integer, kW, kH, plan.integerLanes);  // at most kSplitPlanMaxLanes
    pairLanes(plan.residue, kW, kH, plan.residueLanes);
    return true;
}

namespace {

// ---- The convolutions ---------------------------------------------------------------------
// 8-bit: the window sum T is a 32-bit two's-complement value (held in uint32_t, see
// filter_window.h); the divisor's class picks one row function of the kernel table, so that no
// pixel pays for the choice. Checks nothing: the arguments are valid.
void convolve8u(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                const FilterDivisorPlan& plan) {
    // The coefficient lanes once for the call, not per row.
    Filter8uLanePlan lanes;
    filter8uLanePlan(kernel, kernelSize.width, kernelSize.height, lanes);
    Filter8uRowFn* const row = plan.divisorClass == DivisorOne     ? filterKernels.rows8uOne
                               : plan.divisorClass == DivisorShift ? filterKernels.rows8uShift
                                                                   : filterKernels.rows8uReciprocal;
    filterRows(src, srcStep, dst, dstStep, roiSize, kernelSize, anchor,
               [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                   row(window, w, kernel, out, roiSize.width, plan, lanes);
               });
}

// 16-bit, over single-precision coefficients that already include the division, with double
// sums rounded half away from zero and saturated. `kernel` holds single(K * reciprocal) for the
// integer coefficients `integerKernel` (scaleFilterKernel), which only serve to find faster exact
// forms of the same sums. Checks its own pointers, sizes and steps first (in that order) and
// returns their status; steps are used in whole elements (byte step / 2, rounded down).
Status convolve16s(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize,
                   const float* kernel, const Nuqi32s* integerKernel, float reciprocal, ImageSize kernelSize,
                   ImagePoint anchor) {
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    // Rows are srcStep / 2 and dstStep / 2 whole elements apart (rounded down: an odd step loses
    // its last byte), i.e. the byte steps rounded down to even.
    // The fastest form of the same sums that applies: integer sums of 16-bit coefficients
    // (filter_plans.h), integer sums of the kernel and of its rounding corrections
    // (the plans of filter_plans.h), or the double sums themselves. The plans hold the
    // coefficient lanes of the row functions, built once here.
    FilterExactPlan exact;
    FilterSplitPlan split;
    if (filterExactPlan(kernel, kernelSize.width, kernelSize.height, exact)) {
        filterRows(src, evenStep(srcStep), dst, evenStep(dstStep), roiSize, kernelSize, anchor,
                   [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                       filterKernels.rows16sExact(window, w, kernel, exact, out, roiSize.width);
                   });
    } else if (filterSplitPlan(integerKernel, kernel, kernelSize.width, kernelSize.height, reciprocal,
                               split)) {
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

}  // namespace
}  // namespace kelvor

namespace generic {

Status Filter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                     const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
    const kelvor::FpEnvGuard fpEnv;
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (divisor == 0) return StatusDivisorError;  // before the steps
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    kelvor::convolve8u(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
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
    return kelvor::convolve16s(src, srcStep, dst, dstStep, roiSize, scaled.as<float>(), kernel,
                               static_cast<float>(reciprocal), kernelSize, anchor);
}

}  // namespace generic
