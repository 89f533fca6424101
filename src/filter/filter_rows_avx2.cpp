// The AVX2 versions of the filter's row functions (filter_kernel_table.h): runs of 32 pixels,
// the rest of each row through the baseline versions. They give the baseline's bytes.
//
// Only the kernel code is compiled inside the AVX2 region; every header comes before it
// (frame/kernel_versions.h says why).
#include "frame/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "filter/filter_finish.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"
#include "frame/image_access.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

constexpr int kRun = 32;

__m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m256i load32(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// ---- 8-bit -------------------------------------------------------------------------------
// 32 sums in four registers of eight 32-bit lanes, two coefficients at a time with the
// multiply-add of 16-bit pairs, as the baseline does for sixteen: for window columns c and
// c + 1 the bytes of columns c .. c + 31 and c + 1 .. c + 32 are interleaved and widened to 16
// bits, so each 32-bit lane holds its pixel's pair (S(c + x), S(c + x + 1)), and an odd last
// column pairs its bytes with zeros. Register q holds pixels 8q .. 8q + 7 in order. Needs every
// coefficient within int16_t. Loads stay inside the window: columns 0 .. 31 + kW - 1.
struct Sums8u {
    __m256i s[4];
};

Sums8u sums8u(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel) {
    const __m128i zero = _mm_setzero_si128();
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        const Nuqi32s* k = kernel + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        const auto add = [&](__m128i a0, __m128i b0, __m128i a1, __m128i b1, int32_t k0, int32_t k1) {
            const __m256i coef = _mm256_set1_epi32(coefficientPair(k0, k1));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a0, b0)), coef));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a0, b0)), coef));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a1, b1)), coef));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a1, b1)), coef));
        };
        int64_t c = 0;
        for (; c + 1 < w.kW; c += 2) {
            const unsigned char* p = row + c;
            add(load16(p), load16(p + 1), load16(p + 16), load16(p + 17), k[w.kW - 1 - c], k[w.kW - 2 - c]);
        }
        if (c < w.kW) add(load16(row + c), zero, load16(row + c + 16), zero, k[w.kW - 1 - c], 0);
    }
    return {{s0, s1, s2, s3}};
}

// The divisor rules on eight sums, as the baseline's VectorOne, VectorShift and VectorReciprocal
// do on four: values that the saturating packs then clamp to 0..255.
struct VectorOne {
    explicit VectorOne(const FilterDivisorPlan&) {}
    __m256i operator()(__m256i t) const { return t; }
};

struct VectorShift {
    __m256i roundAdd;
    __m128i shift;
    explicit VectorShift(const FilterDivisorPlan& p)
        : roundAdd(_mm256_set1_epi32(p.roundAdd)), shift(_mm_cvtsi32_si128(p.shift)) {}
    __m256i operator()(__m256i t) const {
        const __m256i positive = _mm256_max_epi32(t, _mm256_setzero_si256());
        return _mm256_srl_epi32(_mm256_add_epi32(positive, roundAdd), shift);
    }
};

struct VectorReciprocal {
    __m256d reciprocal;
    explicit VectorReciprocal(const FilterDivisorPlan& p) : reciprocal(_mm256_set1_pd(double(p.reciprocal))) {}
    __m128i four(__m256d v) const {
        const __m256d half = _mm256_set1_pd(0.5);
        __m256d r = _mm256_add_pd(_mm256_mul_pd(v, reciprocal), half);
        r = _mm256_min_pd(_mm256_max_pd(r, half), _mm256_set1_pd(255.0));
        return _mm256_cvttpd_epi32(r);
    }
    __m256i operator()(__m256i t) const {
        const __m128i lo = four(_mm256_cvtepi32_pd(_mm256_castsi256_si128(t)));
        const __m128i hi = four(_mm256_cvtepi32_pd(_mm256_extracti128_si256(t, 1)));
        return _mm256_set_m128i(hi, lo);
    }
};

template <typename Vector>
void rows8u(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
            int32_t width, const FilterDivisorPlan& plan, Filter8uRowFn* rest) {
    const Vector finish(plan);
    int32_t x = 0;
    if (coefficientsFitInt16(kernel, w.kW * w.kH)) {
        for (; width - x >= kRun; x += kRun) {
            const Sums8u t = sums8u(window + x, w, kernel);
            // The packs work within 128-bit halves: the bytes come out as the 32-bit groups of
            // pixels 0-3, 8-11, 16-19, 24-27 | 4-7, 12-15, 20-23, 28-31; one permutation orders them.
            const __m256i lo = _mm256_packs_epi32(finish(t.s[0]), finish(t.s[1]));
            const __m256i hi = _mm256_packs_epi32(finish(t.s[2]), finish(t.s[3]));
            const __m256i bytes = _mm256_packus_epi16(lo, hi);
            const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(bytes, order));
        }
    }
    rest(window + x, w, kernel, out + x, width - x, plan);
}

// ---- 16-bit, exact coefficients ------------------------------------------------------------
// As the baseline's exactRun, for 32 pixels. The interleave works within 128-bit halves, so the
// lanes hold pixels 0-3, 8-11 (low) and 4-7, 12-15 (high) of each group of 16; the final
// permutations put them in order.
__m256i finishExact(__m256i t, const FilterExactPlan& plan) {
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

void exactRun(const unsigned char* window, const FilterWindow& w, const FilterExactPlan& plan, unsigned char* out) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo0 = zero, hi0 = zero, lo1 = zero, hi1 = zero;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        const int16_t* m = plan.coefficient + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        const auto add = [&](__m256i a0, __m256i b0, __m256i a1, __m256i b1, int32_t m0, int32_t m1) {
            const __m256i coef = _mm256_set1_epi32(coefficientPair(m0, m1));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), coef));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), coef));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), coef));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), coef));
        };
        int64_t c = 0;
        for (; c + 1 < w.kW; c += 2) {
            const unsigned char* p = row + 2 * c;
            add(load32(p), load32(p + 2), load32(p + 32), load32(p + 34), m[w.kW - 1 - c], m[w.kW - 2 - c]);
        }
        if (c < w.kW) add(load32(row + 2 * c), zero, load32(row + 2 * c + 32), zero, m[w.kW - 1 - c], 0);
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

// ---- 16-bit, double sums -------------------------------------------------------------------
// One multiplication and one addition per product, each rounded, as the walk does.
struct SeparateMulAdd {
    static __m256d apply(__m256d sum, __m256d value, __m256d coef) {
        return _mm256_add_pd(sum, _mm256_mul_pd(value, coef));
    }
};

#include "filter/filter_double_sums_avx.h"

}  // namespace

void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorOne>(window, w, kernel, out, width, plan, baseline::rows8uOne);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
                 int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorShift>(window, w, kernel, out, width, plan, baseline::rows8uShift);
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
                      int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorReciprocal>(window, w, kernel, out, width, plan, baseline::rows8uReciprocal);
}

void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    int32_t x = 0;
    for (; width - x >= kRun; x += kRun) exactRun(window + 2 * ptrdiff_t(x), w, exact, out + 2 * ptrdiff_t(x));
    baseline::rows16sExact(window + 2 * ptrdiff_t(x), w, kernel, exact, out + 2 * ptrdiff_t(x), width - x);
}

void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel, unsigned char* out,
                   int32_t width) {
    rows16sDoubleWith<SeparateMulAdd>(window, w, kernel, out, width);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
