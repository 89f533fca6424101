// FilterConvolve_16s32f: the 16-bit kernel over single-precision coefficients that already
// include the division, with double sums.
#include <cmath>

#include "filter/filter_exact_plan.h"
#include "filter/filter_internal.h"
#include "filter/filter_window.h"
#include "frame/isa_clones.h"

#if KELVOR_ISA_CLONES_ACTIVE
#include <immintrin.h>
#endif

namespace kelvor {
namespace {

// Half away from zero, then saturation: r = a + 0.5 for a > 0, a - 0.5 for a < 0. Adding
// copysign(0.5, a) is that rule without a branch; for a = +-0 it gives +-0.5, which truncates to
// 0 as the rule wants. r is clamped to -32768..32767 in double before the conversion, which then
// truncates toward zero (r above 32767 but below 32768 truncates to 32767 either way).
struct FinishRoundSat16s {
    KELVOR_ISA_INLINE Nuqi16s operator()(double a) const {
        double r = a + std::copysign(0.5, a);
        r = r < 32767.0 ? r : 32767.0;
        r = r > -32768.0 ? r : -32768.0;
        return static_cast<Nuqi16s>(static_cast<int32_t>(r));
    }
};

// Baseline version: runs of eight pixels (eight double sums) through the shared walk.
KELVOR_ISA_BASELINE_VERSION void filterRow16s(const unsigned char* window, const FilterWindow& w,
                                              const float* kernel, const FilterExactPlan*, unsigned char* out,
                                              int32_t width) {
    filterRow<Nuqi16s, 8>(window, w, kernel, out, width, FinishRoundSat16s{});
}

#if KELVOR_ISA_CLONES_ACTIVE
// AVX2 version: runs of 32 pixels whose sums stay in eight registers of four doubles, enough
// independent additions to keep the adders busy. Each window row's 32 + kW - 1 source values are
// converted to double once (exactly); then for every coefficient, in the window order, each
// sum takes value x coefficient as one double multiplication and one double addition (no fused
// multiply-add), exactly as the shared walk does per lane. Narrower rows, the rest of a row and
// kernels wider than kConvertedKernelWidth take the shared walk.
constexpr int kRun16s = 32;
// Widest kernel whose window rows are converted (a local array of 32 + kW - 1 doubles).
constexpr int64_t kConvertedKernelWidth = 64;

KELVOR_ISA_AVX2_VERSION void windowSums32(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                          double (&sum)[kRun16s]) {
    alignas(32) double values[kRun16s + kConvertedKernelWidth - 1 + 3];
    const ptrdiff_t count = ptrdiff_t(kRun16s + w.kW - 1);
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* s = window + ptrdiff_t(i) * w.srcStep;
        ptrdiff_t c = 0;
        for (; count - c >= 4; c += 4) {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 2 * c));
            _mm256_store_pd(values + c, _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(four)));
        }
        for (; c < count; ++c) values[c] = static_cast<double>(loadElem<Nuqi16s>(s, c));
        const float* k = kernel + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        for (int64_t j = w.kW - 1; j >= 0; --j) {                             // mirrored column
            const __m256d coef = _mm256_set1_pd(static_cast<double>(k[j]));
            const double* v = values + (w.kW - 1 - j);
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_loadu_pd(v + 0), coef));
            a1 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_loadu_pd(v + 4), coef));
            a2 = _mm256_add_pd(a2, _mm256_mul_pd(_mm256_loadu_pd(v + 8), coef));
            a3 = _mm256_add_pd(a3, _mm256_mul_pd(_mm256_loadu_pd(v + 12), coef));
            a4 = _mm256_add_pd(a4, _mm256_mul_pd(_mm256_loadu_pd(v + 16), coef));
            a5 = _mm256_add_pd(a5, _mm256_mul_pd(_mm256_loadu_pd(v + 20), coef));
            a6 = _mm256_add_pd(a6, _mm256_mul_pd(_mm256_loadu_pd(v + 24), coef));
            a7 = _mm256_add_pd(a7, _mm256_mul_pd(_mm256_loadu_pd(v + 28), coef));
        }
    }
    _mm256_storeu_pd(sum + 0, a0);
    _mm256_storeu_pd(sum + 4, a1);
    _mm256_storeu_pd(sum + 8, a2);
    _mm256_storeu_pd(sum + 12, a3);
    _mm256_storeu_pd(sum + 16, a4);
    _mm256_storeu_pd(sum + 20, a5);
    _mm256_storeu_pd(sum + 24, a6);
    _mm256_storeu_pd(sum + 28, a7);
}

// The finishing rule on eight exact sums a = T * 2^emin, in integers, before the saturating pack
// to 16 bits. emin = -s < 0: half away from zero is (|T| + 2^(s-1)) >> s with T's sign (|T| <
// 2^31, so the sum stays below 2^32 unsigned; for s >= 32 it is 0). emin >= 0: T * 2^emin, with T
// first clamped to the 16-bit range (any larger |T| saturates anyway) and the shift capped at 16,
// so the product fits 32 bits and the pack still saturates it. This is what the double rule
// gives: a + 0.5 (or a - 0.5) is exact whenever |a| >= 1/4, and truncates to 0 otherwise.
KELVOR_ISA_AVX2_VERSION KELVOR_ISA_INLINE __m256i finishExact(__m256i t, const FilterExactPlan& plan) {
    if (plan.exponent < 0) {
        const int32_t s = -plan.exponent;
        if (s >= 32) return _mm256_setzero_si256();
        const __m256i half = _mm256_set1_epi32(int32_t(uint32_t{1} << (s - 1)));
        const __m256i q = _mm256_srl_epi32(_mm256_add_epi32(_mm256_abs_epi32(t), half), _mm_cvtsi32_si128(s));
        return _mm256_sign_epi32(q, t);
    }
    const __m256i clamped = _mm256_max_epi32(_mm256_min_epi32(t, _mm256_set1_epi32(32767)), _mm256_set1_epi32(-32768));
    return _mm256_sll_epi32(clamped, _mm_cvtsi32_si128(plan.exponent < 16 ? plan.exponent : 16));
}

// Exact kernels (filter_exact_plan.h): the integer sums T of 32 pixels in four registers of
// eight 32-bit lanes, two coefficients at a time with the multiply-add of 16-bit pairs. For window
// columns c and c + 1, the pixels of columns c .. c + 31 and c + 1 .. c + 32 are interleaved so
// that each 32-bit lane holds the pair of its pixel, and one multiply-add gives
// S(c + x) * M0 + S(c + x + 1) * M1; an odd last column pairs its pixels with zeros. The
// interleave works within 128-bit halves, so the lanes hold pixels 0-3, 8-11 (low) and 4-7, 12-15
// (high) of each group of 16; the final permutations put them in order. The sum is then
// T * 2^emin, exactly what the double walk gives (see the plan's header), finished in integers.
KELVOR_ISA_AVX2_VERSION KELVOR_ISA_INLINE void exactRun32(const unsigned char* window, const FilterWindow& w,
                                                          const FilterExactPlan& plan, unsigned char* out) {
    __m256i lo0 = _mm256_setzero_si256(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
    const __m256i zero = _mm256_setzero_si256();
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        const int16_t* m = plan.coefficient + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        int64_t c = 0;
        for (; c + 1 < w.kW; c += 2) {
            const uint32_t pair = uint32_t(uint16_t(m[w.kW - 1 - c])) | (uint32_t(uint16_t(m[w.kW - 2 - c])) << 16);
            const __m256i coef = _mm256_set1_epi32(int32_t(pair));
            const unsigned char* p = row + 2 * c;
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 34));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), coef));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), coef));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), coef));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), coef));
        }
        if (c < w.kW) {
            const __m256i coef = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(m[w.kW - 1 - c]))));
            const unsigned char* p = row + 2 * c;
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, zero), coef));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, zero), coef));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, zero), coef));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, zero), coef));
        }
    }
    const __m256i t0 = _mm256_permute2x128_si256(lo0, hi0, 0x20), t1 = _mm256_permute2x128_si256(lo0, hi0, 0x31);
    const __m256i t2 = _mm256_permute2x128_si256(lo1, hi1, 0x20), t3 = _mm256_permute2x128_si256(lo1, hi1, 0x31);
    // The signed saturating pack interleaves 128-bit halves; the 64-bit permutation restores the
    // pixel order.
    const __m256i r01 = _mm256_permute4x64_epi64(_mm256_packs_epi32(finishExact(t0, plan), finishExact(t1, plan)), 0xD8);
    const __m256i r23 = _mm256_permute4x64_epi64(_mm256_packs_epi32(finishExact(t2, plan), finishExact(t3, plan)), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r01);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), r23);
}

KELVOR_ISA_AVX2_VERSION void filterRow16s(const unsigned char* window, const FilterWindow& w, const float* kernel,
                                          const FilterExactPlan* exact, unsigned char* out, int32_t width) {
    const FinishRoundSat16s finish;
    int32_t x = 0;
    if (exact || w.kW <= kConvertedKernelWidth) {
        for (; width - x >= kRun16s; x += kRun16s) {
            if (exact) {
                exactRun32(window + 2 * ptrdiff_t(x), w, *exact, out + 2 * ptrdiff_t(x));
                continue;
            }
            double sum[kRun16s];
            windowSums32(window + 2 * ptrdiff_t(x), w, kernel, sum);
            for (int l = 0; l < kRun16s; ++l) storeElem<Nuqi16s>(out + 2 * ptrdiff_t(x), l, finish(sum[l]));
        }
    }
    filterRow<Nuqi16s, 8>(window + 2 * ptrdiff_t(x), w, kernel, out + 2 * ptrdiff_t(x), width - x, finish);
}
#endif

}  // namespace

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
                   filterRow16s(window, w, kernel, exact, out, roiSize.width);
               });
    return StatusOk;
}

}  // namespace kelvor
