// The AVX2 versions of the filter's row functions (filter_kernel_table.h): runs of 32 pixels,
// the rest of each row through the baseline versions. They give the baseline's bytes.
//
// Only the kernel code is compiled inside the AVX2 region; every header comes before it
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "filter/filter_finish.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"
#include "common/image_access.h"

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
// column pairs its bytes of two window rows (pairLanes). Register q holds pixels 8q .. 8q + 7
// in order. Needs every coefficient within int16_t. Loads stay inside the window: columns
// 0 .. 31 + kW - 1.
struct Sums8u {
    __m256i s[4];
};

Sums8u sums8u(const unsigned char* window, const FilterWindow& w, const int32_t* lanes) {
    const __m128i zero = _mm_setzero_si128();
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
    const auto add = [&](__m128i a0, __m128i b0, __m128i a1, __m128i b1, int32_t pair) {
        const __m256i coef = _mm256_set1_epi32(pair);
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a0, b0)), coef));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a0, b0)), coef));
        s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a1, b1)), coef));
        s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a1, b1)), coef));
    };
    const int64_t half = w.kW / 2;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        for (int64_t p = 0; p < half; ++p) {
            const unsigned char* q = row + 2 * p;
            add(load16(q), load16(q + 1), load16(q + 16), load16(q + 17), lanes[i * half + p]);
        }
    }
    if (w.kW % 2 != 0) {
        const ptrdiff_t last = ptrdiff_t(w.kW - 1);
        for (int64_t t = 0; 2 * t < w.kH; ++t) {
            const unsigned char* q = window + ptrdiff_t(2 * t) * w.srcStep + last;
            const bool pair = 2 * t + 1 < w.kH;
            add(load16(q), pair ? load16(q + w.srcStep) : zero, load16(q + 16),
                pair ? load16(q + w.srcStep + 16) : zero, lanes[w.kH * half + t]);
        }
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
    explicit VectorReciprocal(const FilterDivisorPlan& p)
        : reciprocal(_mm256_set1_pd(double(p.reciprocal))) {}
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
    alignas(32) int32_t lanes[kMaxPairLanes];
    if (pairLaneCount(w.kW, w.kH) <= kMaxPairLanes && coefficientsFitInt16(kernel, w.kW * w.kH)) {
        pairLanes(kernel, w.kW, w.kH, lanes);
        for (; width - x >= kRun; x += kRun) {
            const Sums8u t = sums8u(window + x, w, lanes);
            // The packs work within 128-bit halves: the bytes come out as the 32-bit groups of
            // pixels 0-3, 8-11, 16-19, 24-27 | 4-7, 12-15, 20-23, 28-31; one permutation orders them.
            const __m256i lo = _mm256_packs_epi32(finish(t.s[0]), finish(t.s[1]));
            const __m256i hi = _mm256_packs_epi32(finish(t.s[2]), finish(t.s[3]));
            const __m256i bytes = _mm256_packus_epi16(lo, hi);
            const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                                _mm256_permutevar8x32_epi32(bytes, order));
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
    const __m256i clamped =
        _mm256_max_epi32(_mm256_min_epi32(t, _mm256_set1_epi32(32767)), _mm256_set1_epi32(-32768));
    return _mm256_sll_epi32(clamped, _mm_cvtsi32_si128(plan.exponent < 16 ? plan.exponent : 16));
}

// The sums of 32 pixels against one coefficient lane table or two at once (Split), as the
// baseline's sums16 does for sixteen. k[0], k[1] hold pixels 0-3, 8-11 | 4-7, 12-15 and k[2],
// k[3] the same of pixels 16-31; inOrder() puts them in pixel order.
struct Sums32 {
    __m256i k[4];
    __m256i e[4];
};

template <bool Split, int KW>
KELVOR_ALWAYS_INLINE Sums32 sums32(const unsigned char* window, const FilterWindow& w, const int32_t* kLanes,
                                   const int32_t* eLanes) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i k0 = zero, k1 = zero, k2 = zero, k3 = zero, e0 = zero, e1 = zero, e2 = zero, e3 = zero;
    const int64_t kW = KW ? KW : w.kW;
    const auto add = [&](__m256i a0, __m256i b0, __m256i a1, __m256i b1, int64_t lane) {
        const __m256i p0 = _mm256_unpacklo_epi16(a0, b0), p1 = _mm256_unpackhi_epi16(a0, b0);
        const __m256i p2 = _mm256_unpacklo_epi16(a1, b1), p3 = _mm256_unpackhi_epi16(a1, b1);
        const __m256i ck = _mm256_set1_epi32(kLanes[lane]);
        k0 = _mm256_add_epi32(k0, _mm256_madd_epi16(p0, ck));
        k1 = _mm256_add_epi32(k1, _mm256_madd_epi16(p1, ck));
        k2 = _mm256_add_epi32(k2, _mm256_madd_epi16(p2, ck));
        k3 = _mm256_add_epi32(k3, _mm256_madd_epi16(p3, ck));
        if (Split) {
            const __m256i ce = _mm256_set1_epi32(eLanes[lane]);
            e0 = _mm256_add_epi32(e0, _mm256_madd_epi16(p0, ce));
            e1 = _mm256_add_epi32(e1, _mm256_madd_epi16(p1, ce));
            e2 = _mm256_add_epi32(e2, _mm256_madd_epi16(p2, ce));
            e3 = _mm256_add_epi32(e3, _mm256_madd_epi16(p3, ce));
        }
    };
    const int64_t half = kW / 2;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        for (int64_t p = 0; p < half; ++p) {
            const unsigned char* q = row + 4 * p;
            add(load32(q), load32(q + 2), load32(q + 32), load32(q + 34), i * half + p);
        }
    }
    if (kW % 2 != 0) {
        const ptrdiff_t last = 2 * ptrdiff_t(kW - 1);
        for (int64_t t = 0; 2 * t < w.kH; ++t) {
            const unsigned char* q = window + ptrdiff_t(2 * t) * w.srcStep + last;
            const bool pair = 2 * t + 1 < w.kH;
            add(load32(q), pair ? load32(q + w.srcStep) : zero, load32(q + 32),
                pair ? load32(q + w.srcStep + 32) : zero, w.kH * half + t);
        }
    }
    return {{k0, k1, k2, k3}, {e0, e1, e2, e3}};
}

// Pixels 8g .. 8g + 7 of the 32 from the lanes of two registers (see Sums32).
__m256i inOrder(const __m256i (&s)[4], int g) {
    switch (g) {
        case 0:
            return _mm256_permute2x128_si256(s[0], s[1], 0x20);
        case 1:
            return _mm256_permute2x128_si256(s[0], s[1], 0x31);
        case 2:
            return _mm256_permute2x128_si256(s[2], s[3], 0x20);
        default:
            return _mm256_permute2x128_si256(s[2], s[3], 0x31);
    }
}

template <int KW>
void exactRun(const unsigned char* window, const FilterWindow& w, const FilterExactPlan& plan,
              const int32_t* lanes, unsigned char* out) {
    const Sums32 t = sums32<false, KW>(window, w, lanes, lanes);
    // The signed saturating pack interleaves 128-bit halves; the 64-bit permutation restores the
    // pixel order.
    const __m256i r01 = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(finishExact(inOrder(t.k, 0), plan), finishExact(inOrder(t.k, 1), plan)), 0xD8);
    const __m256i r23 = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(finishExact(inOrder(t.k, 2), plan), finishExact(inOrder(t.k, 3), plan)), 0xD8);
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

// ---- 16-bit, integer kernel plus correction ----------------------------------------------
// The baseline's splitRun (which says why skipping the corrections is exact) for 32 pixels: the
// kernel sums S1 first (in pixel order by the permutations of exactRun), a1 = S1 * R * 2^q, and
// the correction sums only if some a1 lies within `bound` of a half-integer. The distance here
// is |a1 - floor(a1) - 0.5|, exact. Over 224 about one run in seven needs them (pixels whose S1
// is 112 modulo 224).
template <int KW>
void splitRun(const unsigned char* window, const FilterWindow& w, const FilterSplitPlan& plan,
              const int32_t* kLanes, const int32_t* eLanes, bool corrections, double bound, double unitValue,
              unsigned char* out) {
    const Sums32 t = sums32<false, KW>(window, w, kLanes, kLanes);
    const __m256d scale = _mm256_set1_pd(plan.scale), unit = _mm256_set1_pd(unitValue);
    const __m256d half = _mm256_set1_pd(0.5), near = _mm256_set1_pd(bound), sign = _mm256_set1_pd(-0.0);
    alignas(32) double a1[kRun];
    int ambiguous = 0;
    for (int g = 0; g < 4; ++g) {
        const __m256i s1 = inOrder(t.k, g);
        for (int h = 0; h < 2; ++h) {
            const __m128i four = h ? _mm256_extracti128_si256(s1, 1) : _mm256_castsi256_si128(s1);
            const __m256d a = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(four), scale), unit);
            _mm256_store_pd(a1 + 8 * g + 4 * h, a);
            const __m256d edge = _mm256_sub_pd(_mm256_sub_pd(a, _mm256_floor_pd(a)), half);
            ambiguous |= _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, edge), near, _CMP_LE_OQ));
        }
    }
    if (corrections && ambiguous) {
        const Sums32 c = sums32<false, KW>(window, w, eLanes, eLanes);
        for (int g = 0; g < 4; ++g) {
            const __m256i s2 = inOrder(c.k, g);
            for (int h = 0; h < 2; ++h) {
                const __m128i four = h ? _mm256_extracti128_si256(s2, 1) : _mm256_castsi256_si128(s2);
                double* a = a1 + 8 * g + 4 * h;
                _mm256_store_pd(
                    a, _mm256_add_pd(_mm256_load_pd(a), _mm256_mul_pd(_mm256_cvtepi32_pd(four), unit)));
            }
        }
    }
    for (int g = 0; g < 4; ++g) {
        const __m128i lo = finishFour16s(_mm256_load_pd(a1 + 8 * g)),
                      hi = finishFour16s(_mm256_load_pd(a1 + 8 * g + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * g),
                         _mm_packs_epi32(lo, hi));  // within 16 bits
    }
}

// Runs of 32 pixels of one row through Runs<KW>::run, with the kernel width fixed at compile time
// for the common widths 3, 5 and 7 (0: any width); returns the pixels done.
template <template <int> class Runs, typename... Args>
int32_t runs32(int64_t kW, int32_t width, Args&&... args) {
    switch (kW) {
        case 3:
            return Runs<3>::run(width, args...);
        case 5:
            return Runs<5>::run(width, args...);
        case 7:
            return Runs<7>::run(width, args...);
        default:
            return Runs<0>::run(width, args...);
    }
}

template <int KW>
struct SplitRuns {
    static int32_t run(int32_t width, const unsigned char* window, const FilterWindow& w,
                       const FilterSplitPlan& plan, const int32_t* kLanes, const int32_t* eLanes,
                       bool corrections, double bound, double unit, unsigned char* out) {
        int32_t x = 0;
        for (; width - x >= kRun; x += kRun)
            splitRun<KW>(window + 2 * ptrdiff_t(x), w, plan, kLanes, eLanes, corrections, bound, unit,
                         out + 2 * ptrdiff_t(x));
        return x;
    }
};
template <int KW>
struct ExactRuns {
    static int32_t run(int32_t width, const unsigned char* window, const FilterWindow& w,
                       const FilterExactPlan& plan, const int32_t* lanes, unsigned char* out) {
        int32_t x = 0;
        for (; width - x >= kRun; x += kRun)
            exactRun<KW>(window + 2 * ptrdiff_t(x), w, plan, lanes, out + 2 * ptrdiff_t(x));
        return x;
    }
};
}  // namespace

void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorOne>(window, w, kernel, out, width, plan, baseline::rows8uOne);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorShift>(window, w, kernel, out, width, plan, baseline::rows8uShift);
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorReciprocal>(window, w, kernel, out, width, plan, baseline::rows8uReciprocal);
}

void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    alignas(32) int32_t lanes[kMaxPairLanes];  // an exact plan has at most 256 coefficients
    pairLanes(exact.coefficient, w.kW, w.kH, lanes);
    const int32_t x = runs32<ExactRuns>(w.kW, width, window, w, exact, lanes, out);
    baseline::rows16sExact(window + 2 * ptrdiff_t(x), w, kernel, exact, out + 2 * ptrdiff_t(x), width - x);
}

void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    alignas(32) int32_t kLanes[kMaxPairLanes], eLanes[kMaxPairLanes];  // at most 256 coefficients
    pairLanes(split.integer, w.kW, w.kH, kLanes);
    pairLanes(split.residue, w.kW, w.kH, eLanes);
    int32_t corrections = 0;  // sum |E|: below 2^16 (see the plan), an int32_t, exact in double
    for (int64_t i = 0; i < w.kW * w.kH; ++i)
        corrections += split.residue[i] < 0 ? -int32_t{split.residue[i]} : int32_t{split.residue[i]};
    const double bound = std::ldexp(32768.0 * static_cast<double>(corrections), split.unitExponent);  // exact
    const double unit = std::ldexp(1.0, split.unitExponent);
    const int32_t x =
        runs32<SplitRuns>(w.kW, width, window, w, split, kLanes, eLanes, corrections != 0, bound, unit, out);
    baseline::rows16sSplit(window + 2 * ptrdiff_t(x), w, kernel, split, out + 2 * ptrdiff_t(x), width - x);
}

void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    rows16sDoubleWith<SeparateMulAdd>(window, w, kernel, out, outStep, width, height);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
