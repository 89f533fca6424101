// The baseline versions of the filter's row functions (filter_kernel_table.h). On x86 they are
// SSE2 code that does sixteen adjacent pixels per pass over the kernel; elsewhere, and for the
// rest of every row, they take the shared walk (filter_window.h). Both give the walk's bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/filter_finish.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"
#include "common/image_access.h"
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <emmintrin.h>
#endif

namespace kelvor::baseline {
namespace {

#if KELVOR_X86
constexpr int kRun = 16;

__m128i load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// ---- 8-bit -------------------------------------------------------------------------------
// The sixteen 32-bit sums of pixels x = 0..15 in four registers, two coefficients at a time.
// For window columns c and c + 1 (the mirrored kernel row's entries kW - 1 - c and kW - 2 - c)
// the bytes of columns c .. c + 15 and c + 1 .. c + 16 are interleaved and widened to 16 bits,
// so that each 32-bit lane holds its pixel's pair (S(c + x), S(c + x + 1)); one multiply-add
// gives S(c + x) * K0 + S(c + x + 1) * K1 exactly (a byte times a 16-bit coefficient, twice,
// stays within 2^24). An odd last column pairs its bytes of two window rows (pairLanes). Every
// sum is exact modulo
// 2^32 like the walk's, and modular sums do not depend on the order of the additions. Needs
// every coefficient within int16_t. Loads stay inside the window: columns 0 .. 15 + kW - 1.
struct Sums8u {
    __m128i s[4];
};

KELVOR_ALWAYS_INLINE Sums8u sums8u(const unsigned char* window, const FilterWindow& w, const int32_t* lanes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    const auto add = [&](__m128i a, __m128i b, int32_t pair) {
        const __m128i coef = _mm_set1_epi32(pair);
        const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), coef));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), coef));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), coef));
        s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), coef));
    };
    const int64_t half = w.kW / 2;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        for (int64_t p = 0; p < half; ++p) add(load(row + 2 * p), load(row + 2 * p + 1), lanes[i * half + p]);
    }
    if (w.kW % 2 != 0) {
        const ptrdiff_t last = ptrdiff_t(w.kW - 1);
        for (int64_t t = 0; 2 * t < w.kH; ++t) {
            const unsigned char* row = window + ptrdiff_t(2 * t) * w.srcStep + last;
            add(load(row), 2 * t + 1 < w.kH ? load(row + w.srcStep) : zero, lanes[w.kH * half + t]);
        }
    }
    return {{s0, s1, s2, s3}};
}

// The divisor rules (filter_finish.h) on four sums, giving values that the signed 32 -> 16 and
// unsigned 16 -> 8 saturating packs then clamp to 0..255: for divisor 1 the packs are the clamp.
struct VectorOne {
    explicit VectorOne(const FilterDivisorPlan&) {}
    __m128i operator()(__m128i t) const { return t; }
    FinishOne scalar() const { return {}; }
};

// max(T, 0) by clearing negative lanes; T + 1 <= 2^31 and the logical shift are exact in
// 32 unsigned bits, and the result (at most 2^30) packs as a positive value.
struct VectorShift {
    FinishShift rule;
    explicit VectorShift(const FilterDivisorPlan& p) : rule{p.shift, p.roundAdd} {}
    __m128i operator()(__m128i t) const {
        const __m128i positive = _mm_andnot_si128(_mm_srai_epi32(t, 31), t);
        return _mm_srl_epi32(_mm_add_epi32(positive, _mm_set1_epi32(rule.roundAdd)),
                             _mm_cvtsi32_si128(rule.shift));
    }
    FinishShift scalar() const { return rule; }
};

// Two lanes at a time in double: the product, + 0.5, raised to 0.5 and capped at 255 by
// maximum and minimum (which give exactly the scalar comparisons: no lane is NaN), truncated.
struct VectorReciprocal {
    FinishReciprocal rule;
    explicit VectorReciprocal(const FilterDivisorPlan& p) : rule{static_cast<double>(p.reciprocal)} {}
    __m128i two(__m128d v) const {
        const __m128d half = _mm_set1_pd(0.5);
        __m128d r = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(rule.reciprocal)), half);
        r = _mm_min_pd(_mm_max_pd(r, half), _mm_set1_pd(255.0));
        return _mm_cvttpd_epi32(r);
    }
    __m128i operator()(__m128i t) const {
        return _mm_unpacklo_epi64(two(_mm_cvtepi32_pd(t)), two(_mm_cvtepi32_pd(_mm_shuffle_epi32(t, 0xEE))));
    }
    FinishReciprocal scalar() const { return rule; }
};

template <typename Vector>
void rows8u(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
            int32_t width, const FilterDivisorPlan& plan) {
    const Vector finish(plan);
    int32_t x = 0;
    alignas(16) int32_t lanes[kMaxPairLanes];
    if (pairLaneCount(w.kW, w.kH) <= kMaxPairLanes && coefficientsFitInt16(kernel, w.kW * w.kH)) {
        pairLanes(kernel, w.kW, w.kH, lanes);
        for (; width - x >= kRun; x += kRun) {
            const Sums8u t = sums8u(window + x, w, lanes);
            const __m128i lo = _mm_packs_epi32(finish(t.s[0]), finish(t.s[1]));
            const __m128i hi = _mm_packs_epi32(finish(t.s[2]), finish(t.s[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
        }
    }
    filterRow<Nuqi8u, 16>(window + x, w, kernel, out + x, width - x, finish.scalar());
}

// ---- 16-bit, exact coefficients ------------------------------------------------------------
// The integer sums T of sixteen pixels (filter_exact_plan.h), pairs of 16-bit pixels times pairs
// of integer coefficients as for the 8-bit filter: |T| < 2^31 and every pair's products, so no
// lane overflows. Then the rounding in integers, as in the AVX2 version: for emin = -s < 0 half
// away from zero is (|T| + 2^(s-1)) >> s with T's sign (0 for s >= 32); for emin >= 0 it is
// T * 2^emin with T first saturated to 16 bits and the shift capped at 16, so the final pack
// still saturates. That is what the double rule gives: a + 0.5 (or a - 0.5) is exact whenever
// |a| >= 1/4 and truncates to 0 otherwise.
KELVOR_ALWAYS_INLINE __m128i finishExact(__m128i t, const FilterExactPlan& plan) {
    if (plan.exponent < 0) {
        const int32_t s = -plan.exponent;
        if (s >= 32) return _mm_setzero_si128();
        const __m128i sign = _mm_srai_epi32(t, 31);
        const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(t, sign), sign);
        const __m128i half = _mm_set1_epi32(int32_t(uint32_t{1} << (s - 1)));
        const __m128i q = _mm_srl_epi32(_mm_add_epi32(magnitude, half), _mm_cvtsi32_si128(s));
        return _mm_sub_epi32(_mm_xor_si128(q, sign), sign);
    }
    const __m128i packed = _mm_packs_epi32(t, t);  // saturated to 16 bits
    const __m128i clamped = _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
    return _mm_sll_epi32(clamped, _mm_cvtsi32_si128(plan.exponent < 16 ? plan.exponent : 16));
}

// The 32-bit sums of sixteen 16-bit pixels in four registers (pixels 0-3, 4-7, 8-11, 12-15)
// against one coefficient lane table (Sums16Kernel), against two at once (Sums16Split: the
// kernel and the correction of filter_split_plan.h share the interleaved pixel pairs), or of
// 32 pixels against one table (Sums16Wide: pixels 16-31 in the second four registers, which
// shares each coefficient between twice the pixels). For window columns 2p and 2p + 1 each
// 32-bit lane holds its pixel's pair (S(2p + x), S(2p + x + 1)); an odd last column pairs its
// pixels of two window rows (pairLanes). Loads stay inside the window: columns
// 0 .. run - 1 + kW - 1, rows 0 .. kH - 1.
struct Sums16 {
    __m128i k[4];
    __m128i e[4];
};
enum Sums16Mode { Sums16Kernel, Sums16Split, Sums16Wide };

template <Sums16Mode Mode, int KW>
KELVOR_ALWAYS_INLINE Sums16 sums16(const unsigned char* window, const FilterWindow& w, const int32_t* kLanes,
                                   const int32_t* eLanes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i k0 = zero, k1 = zero, k2 = zero, k3 = zero, e0 = zero, e1 = zero, e2 = zero, e3 = zero;
    const int64_t kW = KW ? KW : w.kW;
    // The pixels from a paired with those from b (zeros when !pair).
    const auto add = [&](const unsigned char* a, const unsigned char* b, bool pair, int64_t lane) {
        const __m128i ck = _mm_set1_epi32(kLanes[lane]);
        const __m128i a0 = load(a), a1 = load(a + 16);
        const __m128i b0 = pair ? load(b) : zero, b1 = pair ? load(b + 16) : zero;
        const __m128i p0 = _mm_unpacklo_epi16(a0, b0), p1 = _mm_unpackhi_epi16(a0, b0);
        const __m128i p2 = _mm_unpacklo_epi16(a1, b1), p3 = _mm_unpackhi_epi16(a1, b1);
        k0 = _mm_add_epi32(k0, _mm_madd_epi16(p0, ck));
        k1 = _mm_add_epi32(k1, _mm_madd_epi16(p1, ck));
        k2 = _mm_add_epi32(k2, _mm_madd_epi16(p2, ck));
        k3 = _mm_add_epi32(k3, _mm_madd_epi16(p3, ck));
        if (Mode == Sums16Split) {
            const __m128i ce = _mm_set1_epi32(eLanes[lane]);
            e0 = _mm_add_epi32(e0, _mm_madd_epi16(p0, ce));
            e1 = _mm_add_epi32(e1, _mm_madd_epi16(p1, ce));
            e2 = _mm_add_epi32(e2, _mm_madd_epi16(p2, ce));
            e3 = _mm_add_epi32(e3, _mm_madd_epi16(p3, ce));
        }
        if (Mode == Sums16Wide) {
            const __m128i a2 = load(a + 32), a3 = load(a + 48);
            const __m128i b2 = pair ? load(b + 32) : zero, b3 = pair ? load(b + 48) : zero;
            e0 = _mm_add_epi32(e0, _mm_madd_epi16(_mm_unpacklo_epi16(a2, b2), ck));
            e1 = _mm_add_epi32(e1, _mm_madd_epi16(_mm_unpackhi_epi16(a2, b2), ck));
            e2 = _mm_add_epi32(e2, _mm_madd_epi16(_mm_unpacklo_epi16(a3, b3), ck));
            e3 = _mm_add_epi32(e3, _mm_madd_epi16(_mm_unpackhi_epi16(a3, b3), ck));
        }
    };
    const int64_t half = kW / 2;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        for (int64_t p = 0; p < half; ++p) add(row + 4 * p, row + 4 * p + 2, true, i * half + p);
    }
    if (kW % 2 != 0) {
        const ptrdiff_t last = 2 * ptrdiff_t(kW - 1);
        for (int64_t t = 0; 2 * t < w.kH; ++t) {
            const unsigned char* q = window + ptrdiff_t(2 * t) * w.srcStep + last;
            add(q, q + w.srcStep, 2 * t + 1 < w.kH, w.kH * half + t);
        }
    }
    return {{k0, k1, k2, k3}, {e0, e1, e2, e3}};
}

// 32 pixels, KW: the kernel width fixed at compile time for the common widths (0: any width).
template <int KW>
void exactRun(const unsigned char* window, const FilterWindow& w, const FilterExactPlan& plan,
              const int32_t* lanes, unsigned char* out) {
    const Sums16 t = sums16<Sums16Wide, KW>(window, w, lanes, lanes);
    const auto store8 = [&](__m128i a, __m128i b, unsigned char* o) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_packs_epi32(finishExact(a, plan), finishExact(b, plan)));
    };
    store8(t.k[0], t.k[1], out);
    store8(t.k[2], t.k[3], out + 16);
    store8(t.e[0], t.e[1], out + 32);
    store8(t.e[2], t.e[3], out + 48);
}

// ---- 16-bit, double sums -------------------------------------------------------------------
// Sixteen double sums in eight registers of two. Each window row's 16 + kW - 1 source values
// are converted to double once (exactly), the next row while the current one is summed, so no
// load waits for the stores just made; then for every coefficient, in the window order, each
// sum takes value x coefficient as one multiplication and one addition, as the walk does per
// lane. Kernels wider than kConvertedWidth take the walk.
constexpr int64_t kConvertedWidth = 64;
constexpr ptrdiff_t kValuesLength = kRun + kConvertedWidth - 1 + 1;

void convertRow(const unsigned char* s, ptrdiff_t count, double* values) {
    ptrdiff_t c = 0;
    for (; count - c >= 8; c += 8) {
        const __m128i v = load(s + 2 * c);
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_store_pd(values + c, _mm_cvtepi32_pd(lo));
        _mm_store_pd(values + c + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0xEE)));
        _mm_store_pd(values + c + 4, _mm_cvtepi32_pd(hi));
        _mm_store_pd(values + c + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0xEE)));
    }
    for (; c < count; ++c) values[c] = static_cast<double>(loadElem<Nuqi16s>(s, c));
}

// Half away from zero and saturation (FinishRoundSat16s) on two sums: copysign(0.5, a) is 0.5
// with a's sign bit; minimum and maximum are the scalar comparisons (no sum is NaN).
__m128i finishTwo(__m128d a) {
    const __m128d half = _mm_or_pd(_mm_and_pd(a, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5));
    __m128d r = _mm_add_pd(a, half);
    r = _mm_max_pd(_mm_min_pd(r, _mm_set1_pd(32767.0)), _mm_set1_pd(-32768.0));
    return _mm_cvttpd_epi32(r);
}
__m128i finishEight(__m128d a0, __m128d a1, __m128d a2, __m128d a3) {
    const __m128i lo = _mm_unpacklo_epi64(finishTwo(a0), finishTwo(a1));
    const __m128i hi = _mm_unpacklo_epi64(finishTwo(a2), finishTwo(a3));
    return _mm_packs_epi32(lo, hi);  // already within 16 bits
}

void doubleRun(const unsigned char* window, const FilterWindow& w, const float* kernel, unsigned char* out) {
    alignas(16) double values[2][kValuesLength];
    const ptrdiff_t count = ptrdiff_t(kRun + w.kW - 1);
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    convertRow(window, count, values[0]);
    for (int64_t i = 0; i < w.kH; ++i) {
        if (i + 1 < w.kH) convertRow(window + ptrdiff_t(i + 1) * w.srcStep, count, values[(i + 1) & 1]);
        const double* row = values[i & 1];
        const float* k = kernel + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        for (int64_t j = w.kW - 1; j >= 0; --j) {                             // mirrored column
            const __m128d coef = _mm_set1_pd(static_cast<double>(k[j]));
            const double* v = row + (w.kW - 1 - j);
            a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_loadu_pd(v + 0), coef));
            a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_loadu_pd(v + 2), coef));
            a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_loadu_pd(v + 4), coef));
            a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_loadu_pd(v + 6), coef));
            a4 = _mm_add_pd(a4, _mm_mul_pd(_mm_loadu_pd(v + 8), coef));
            a5 = _mm_add_pd(a5, _mm_mul_pd(_mm_loadu_pd(v + 10), coef));
            a6 = _mm_add_pd(a6, _mm_mul_pd(_mm_loadu_pd(v + 12), coef));
            a7 = _mm_add_pd(a7, _mm_mul_pd(_mm_loadu_pd(v + 14), coef));
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), finishEight(a0, a1, a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), finishEight(a4, a5, a6, a7));
}

// ---- 16-bit, integer kernel plus correction ----------------------------------------------
// 32 pixels (two groups of sixteen, as exactRun). First the kernel sums S1 alone
// (filter_split_plan.h) and a1 = S1 * R * 2^q in double (exact). The correction S2 * 2^q is at
// most `bound` = 32768 * sum |E| * 2^q in magnitude: where every a1 of the run lies farther than
// that from the nearest half-integer (the edges of the rounding cells), the exact
// a = a1 + S2 * 2^q lies in the same cell and the double rule gives the same pixel from a1 (a1 +
// 0.5 and a + 0.5 are exact too), so the correction sums are formed only for the other runs (over
// 224, those with a pixel whose S1 is 112 modulo 224). The distance to the nearest half-integer
// is 0.5 - |a1 - rint(a1)|, with rint(a1) = (a1 + 1.5 * 2^52) - 1.5 * 2^52: exact for |a1| < 2^51
// when rounding to nearest (the exports run under the default environment, fp_env.h); here
// |a1| < 2^30, since 2^q <= 2^-23 (|r| <= 1) and |S1 * R| < 2^53. `corrections` false (every E
// is 0: boxes over their size) never needs them.
template <int KW>
void splitRun(const unsigned char* window, const FilterWindow& w, const FilterSplitPlan& plan,
              const int32_t* kLanes, const int32_t* eLanes, bool corrections, double bound, double unitValue,
              unsigned char* out) {
    const Sums16 t = sums16<Sums16Wide, KW>(window, w, kLanes, kLanes);
    const __m128d scale = _mm_set1_pd(plan.scale), unit = _mm_set1_pd(unitValue);
    const __m128d magic = _mm_set1_pd(0x1.8p52), half = _mm_set1_pd(0.5), near = _mm_set1_pd(bound);
    const __m128d sign = _mm_set1_pd(-0.0);
    // Register r of the sums holds pixels 4r .. 4r + 3 (k[0..3], then e[0..3] for 16-31).
    const __m128i s1[8] = {t.k[0], t.k[1], t.k[2], t.k[3], t.e[0], t.e[1], t.e[2], t.e[3]};
    alignas(16) double a1[2 * kRun];
    int ambiguous = 0;
    for (int r = 0; r < 8; ++r) {
        for (int h = 0; h < 2; ++h) {
            const __m128i two = h ? _mm_shuffle_epi32(s1[r], 0xEE) : s1[r];
            const __m128d a = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(two), scale), unit);
            _mm_store_pd(a1 + 4 * r + 2 * h, a);
            const __m128d nearest = _mm_sub_pd(_mm_add_pd(a, magic), magic);
            const __m128d edge = _mm_sub_pd(half, _mm_andnot_pd(sign, _mm_sub_pd(a, nearest)));
            ambiguous |= _mm_movemask_pd(_mm_cmple_pd(edge, near));
        }
    }
    if (corrections && ambiguous) {
        const Sums16 c = sums16<Sums16Wide, KW>(window, w, eLanes, eLanes);
        const __m128i s2[8] = {c.k[0], c.k[1], c.k[2], c.k[3], c.e[0], c.e[1], c.e[2], c.e[3]};
        for (int r = 0; r < 8; ++r) {
            for (int h = 0; h < 2; ++h) {
                const __m128i two = h ? _mm_shuffle_epi32(s2[r], 0xEE) : s2[r];
                double* a = a1 + 4 * r + 2 * h;
                _mm_store_pd(a, _mm_add_pd(_mm_load_pd(a), _mm_mul_pd(_mm_cvtepi32_pd(two), unit)));
            }
        }
    }
    for (int q = 0; q < 4; ++q) {
        const double* a = a1 + 8 * q;
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + 16 * q),
            finishEight(_mm_load_pd(a), _mm_load_pd(a + 2), _mm_load_pd(a + 4), _mm_load_pd(a + 6)));
    }
}

// Calls run(kernelWidth, x) for x = 0, 2 kRun, ... while 2 kRun pixels remain, with the kernel
// width as a compile-time constant for the common widths 3, 5 and 7 (0: any other, read at run
// time); returns the first pixel left for the scalar row.
template <typename Run> int32_t wholeRunPairs(int32_t kernelWidth, int32_t width, Run run) {
    const auto runs = [&](auto fixedWidth) {
        int32_t x = 0;
        for (; width - x >= 2 * kRun; x += 2 * kRun) run(fixedWidth, x);
        return x;
    };
    return kernelWidth == 3   ? runs(std::integral_constant<int, 3>{})
           : kernelWidth == 5 ? runs(std::integral_constant<int, 5>{})
           : kernelWidth == 7 ? runs(std::integral_constant<int, 7>{})
                              : runs(std::integral_constant<int, 0>{});
}

#endif

}  // namespace

#if KELVOR_X86

void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorOne>(window, w, kernel, out, width, plan);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorShift>(window, w, kernel, out, width, plan);
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    rows8u<VectorReciprocal>(window, w, kernel, out, width, plan);
}

void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    alignas(16) int32_t lanes[kMaxPairLanes];  // an exact plan has at most 256 coefficients
    pairLanes(exact.coefficient, w.kW, w.kH, lanes);
    const int32_t x = wholeRunPairs(w.kW, width, [&](auto fixedWidth, int32_t at) {
        exactRun<decltype(fixedWidth)::value>(window + 2 * ptrdiff_t(at), w, exact, lanes, out + 2 * ptrdiff_t(at));
    });
    filterRow<Nuqi16s, 8>(window + 2 * ptrdiff_t(x), w, kernel, out + 2 * ptrdiff_t(x), width - x,
                          FinishRoundSat16s{});
}

void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    alignas(16) int32_t kLanes[kMaxPairLanes], eLanes[kMaxPairLanes];  // at most 256 coefficients
    pairLanes(split.integer, w.kW, w.kH, kLanes);
    pairLanes(split.residue, w.kW, w.kH, eLanes);
    int32_t corrections = 0;  // sum |E|: below 2^16 (see the plan), an int32_t, exact in double
    for (int64_t i = 0; i < w.kW * w.kH; ++i)
        corrections += split.residue[i] < 0 ? -int32_t{split.residue[i]} : int32_t{split.residue[i]};
    const double bound = std::ldexp(32768.0 * static_cast<double>(corrections), split.unitExponent);  // exact
    const double unit = std::ldexp(1.0, split.unitExponent);                                          // 2^q
    const int32_t x = wholeRunPairs(w.kW, width, [&](auto fixedWidth, int32_t at) {
        splitRun<decltype(fixedWidth)::value>(window + 2 * ptrdiff_t(at), w, split, kLanes, eLanes, corrections != 0,
                                              bound, unit, out + 2 * ptrdiff_t(at));
    });
    filterRow<Nuqi16s, 8>(window + 2 * ptrdiff_t(x), w, kernel, out + 2 * ptrdiff_t(x), width - x,
                          FinishRoundSat16s{});
}

void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* win = window + ptrdiff_t(y) * w.srcStep;
        unsigned char* o = out + ptrdiff_t(y) * outStep;
        int32_t x = 0;
        if (w.kW <= kConvertedWidth)
            for (; width - x >= kRun; x += kRun)
                doubleRun(win + 2 * ptrdiff_t(x), w, kernel, o + 2 * ptrdiff_t(x));
        filterRow<Nuqi16s, 8>(win + 2 * ptrdiff_t(x), w, kernel, o + 2 * ptrdiff_t(x), width - x,
                              FinishRoundSat16s{});
    }
}
#else
// The shared walk in runs of sixteen 8-bit or eight 16-bit pixels (vectorised by the compiler).
void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan&) {
    filterRow<Nuqi8u, 16>(window, w, kernel, out, width, FinishOne{});
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    filterRow<Nuqi8u, 16>(window, w, kernel, out, width, FinishShift{plan.shift, plan.roundAdd});
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan) {
    filterRow<Nuqi8u, 16>(window, w, kernel, out, width,
                          FinishReciprocal{static_cast<double>(plan.reciprocal)});
}
void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan&, unsigned char* out, int32_t width) {
    filterRow<Nuqi16s, 8>(window, w, kernel, out, width, FinishRoundSat16s{});
}
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan&, unsigned char* out, int32_t width) {
    filterRow<Nuqi16s, 8>(window, w, kernel, out, width, FinishRoundSat16s{});
}
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        filterRow<Nuqi16s, 8>(window + ptrdiff_t(y) * w.srcStep, w, kernel, out + ptrdiff_t(y) * outStep,
                              width, FinishRoundSat16s{});
}
#endif

}  // namespace kelvor::baseline
