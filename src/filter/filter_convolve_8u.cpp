// FilterConvolve_8u: the 8-bit kernel. The window sum T is a 32-bit two's-complement value
// (held in uint32_t, see filter_window.h); the divisor's class picks one of three rules, each a
// row loop of its own so that no pixel pays for the choice.
#include <algorithm>

#include "filter/filter_internal.h"
#include "filter/filter_window.h"
#include "frame/isa_clones.h"

#if KELVOR_ISA_CLONES_ACTIVE
#include <immintrin.h>
#endif

namespace kelvor {
namespace {

KELVOR_ISA_INLINE int32_t signedSum(uint32_t bits) { return static_cast<int32_t>(bits); }  // modular since C++20

// Divisor 1: T clamped to 0..255.
struct FinishOne {
    KELVOR_ISA_INLINE Nuqi8u operator()(uint32_t bits) const {
        return static_cast<Nuqi8u>(std::clamp(signedSum(bits), int32_t{0}, int32_t{255}));
    }
};

// Divisor 2^shift: 0 for T <= 0, else (T + 1) >> shift, at most 255. The rounding constant is 1
// whatever the divisor, so only divisor 2 rounds halves up; 4 and above round up only from
// (divisor - 1) / divisor (T = 6 over 4 gives 1, T = 7 gives 2). Clamping T at 0 first covers
// T <= 0, since (0 + 1) >> shift is 0 for every shift >= 1. T + 1 reaches 2^31 for T = 2^31 - 1,
// past int32_t, so it is formed unsigned, where 0 .. 2^31 is exact (as in any wider type).
struct FinishShift {
    int32_t shift;
    int32_t roundAdd;
    KELVOR_ISA_INLINE Nuqi8u operator()(uint32_t bits) const {
        const auto t = static_cast<uint32_t>(std::max(signedSum(bits), int32_t{0}));
        return static_cast<Nuqi8u>(std::min((t + static_cast<uint32_t>(roundAdd)) >> shift, uint32_t{255}));
    }
};

// Any other divisor: v = T x single(1 / divisor) in double; 0 for v <= 0, else v + 0.5
// truncated, at most 255 (positive values round half up). Raising v + 0.5 to at least 0.5
// gives 0 for every v <= 0 and leaves every v > 0 alone, without a branch. The clamp to 255 is
// applied in double before the conversion: v reaches 2^31 (divisor -1, T = -2^31), beyond
// int32_t.
struct FinishReciprocal {
    double reciprocal;
    KELVOR_ISA_INLINE Nuqi8u operator()(uint32_t bits) const {
        const double v = static_cast<double>(signedSum(bits)) * reciprocal;
        double r = v + 0.5;
        r = r > 0.5 ? r : 0.5;
        r = r < 255.0 ? r : 255.0;
        return static_cast<Nuqi8u>(static_cast<int32_t>(r));
    }
};

// Row functions, one per divisor rule, each in a baseline and an AVX2 version. The baseline
// takes the shared walk in runs of sixteen pixels (sixteen 32-bit sums, four SSE registers).
template <int Run, typename Finish>
KELVOR_ISA_INLINE void row8u(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                             unsigned char* out, int32_t width, Finish finish) {
    filterRow<Nuqi8u, Run>(window, w, kernel, out, width, finish);
}

KELVOR_ISA_BASELINE_VERSION void rowOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                                        unsigned char* out, int32_t width, FinishOne finish) {
    row8u<16>(window, w, kernel, out, width, finish);
}
KELVOR_ISA_BASELINE_VERSION void rowShift(const unsigned char* window, const FilterWindow& w,
                                          const Nuqi32s* kernel, unsigned char* out, int32_t width,
                                          FinishShift finish) {
    row8u<16>(window, w, kernel, out, width, finish);
}
KELVOR_ISA_BASELINE_VERSION void rowReciprocal(const unsigned char* window, const FilterWindow& w,
                                               const Nuqi32s* kernel, unsigned char* out, int32_t width,
                                               FinishReciprocal finish) {
    row8u<16>(window, w, kernel, out, width, finish);
}
#if KELVOR_ISA_CLONES_ACTIVE
// AVX2: 32 sums in four registers of eight 32-bit lanes, built two coefficients at a time with
// the multiply-add of 16-bit pairs. For the coefficients of window columns c and c + 1 (the
// mirrored kernel row's entries kW - 1 - c and kW - 2 - c), the bytes of columns c .. c + 31 and
// c + 1 .. c + 32 are interleaved and widened to 16 bits, so each 32-bit lane holds the pair
// (S(c + x), S(c + x + 1)) of its pixel x, and one multiply-add gives S(c + x) * K0 + S(c + x + 1) *
// K1 exactly (a byte times a 16-bit coefficient, twice, stays within 2^24). An odd last column
// is one widening multiplication. Every sum is exact modulo 2^32 like the shared walk's, and
// modular sums do not depend on the order of the additions, so the results are the same. It
// needs every coefficient within int16_t (checked per row); other kernels take the shared walk.
// Loads stay inside the window of the 32 pixels: columns 0 .. 31 + kW - 1.
constexpr int kRunAvx2 = 32;

KELVOR_ISA_AVX2_VERSION KELVOR_ISA_INLINE void sumsAvx2(const unsigned char* window, const FilterWindow& w,
                                                        const Nuqi32s* kernel, uint32_t (&sum)[kRunAvx2]) {
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* row = window + ptrdiff_t(i) * w.srcStep;
        const Nuqi32s* k = kernel + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        int64_t c = 0;
        for (; c + 1 < w.kW; c += 2) {
            const uint32_t pair = uint32_t(uint16_t(k[w.kW - 1 - c])) | (uint32_t(uint16_t(k[w.kW - 2 - c])) << 16);
            const __m256i coef = _mm256_set1_epi32(int32_t(pair));
            const unsigned char* p = row + c;
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 17));
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a0, b0)), coef));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a0, b0)), coef));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a1, b1)), coef));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a1, b1)), coef));
        }
        if (c < w.kW) {
            const __m256i coef = _mm256_set1_epi32(k[w.kW - 1 - c]);
            const unsigned char* p = row + c;
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            s0 = _mm256_add_epi32(s0, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(a0), coef));
            s1 = _mm256_add_epi32(s1, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(a0, 8)), coef));
            s2 = _mm256_add_epi32(s2, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(a1), coef));
            s3 = _mm256_add_epi32(s3, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(a1, 8)), coef));
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum), s0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + 8), s1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + 16), s2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + 24), s3);
}

inline bool coefficientsFitInt16(const Nuqi32s* kernel, const FilterWindow& w) {
    const int64_t n = w.kW * w.kH;
    for (int64_t i = 0; i < n; ++i)
        if (kernel[i] < -32768 || kernel[i] > 32767) return false;
    return true;
}

template <typename Finish>
KELVOR_ISA_AVX2_VERSION KELVOR_ISA_INLINE void row8uAvx2(const unsigned char* window, const FilterWindow& w,
                                                         const Nuqi32s* kernel, unsigned char* out, int32_t width,
                                                         Finish finish) {
    int32_t x = 0;
    if (coefficientsFitInt16(kernel, w)) {
        for (; width - x >= kRunAvx2; x += kRunAvx2) {
            uint32_t sum[kRunAvx2];
            sumsAvx2(window + x, w, kernel, sum);
            for (int l = 0; l < kRunAvx2; ++l) out[x + l] = finish(sum[l]);
        }
    }
    filterRow<Nuqi8u, 16>(window + x, w, kernel, out + x, width - x, finish);
}

KELVOR_ISA_AVX2_VERSION void rowOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                                    unsigned char* out, int32_t width, FinishOne finish) {
    row8uAvx2(window, w, kernel, out, width, finish);
}
KELVOR_ISA_AVX2_VERSION void rowShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                                      unsigned char* out, int32_t width, FinishShift finish) {
    row8uAvx2(window, w, kernel, out, width, finish);
}
KELVOR_ISA_AVX2_VERSION void rowReciprocal(const unsigned char* window, const FilterWindow& w,
                                           const Nuqi32s* kernel, unsigned char* out, int32_t width,
                                           FinishReciprocal finish) {
    row8uAvx2(window, w, kernel, out, width, finish);
}
#endif

// All rows through one row function and its finishing rule.
template <typename Finish>
void convolve(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roi,
              const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, Finish finish,
              void (*row)(const unsigned char*, const FilterWindow&, const Nuqi32s*, unsigned char*, int32_t,
                          Finish)) {
    filterRows(src, srcStep, dst, dstStep, roi, kernelSize, anchor,
               [&](const unsigned char* window, const FilterWindow& w, unsigned char* out) {
                   row(window, w, kernel, out, roi.width, finish);
               });
}

}  // namespace

void FilterConvolve_8u(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                       const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                       const FilterDivisorPlan& plan) {
    switch (plan.divisorClass) {
        case DivisorOne:
            convolve(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor, FinishOne{}, rowOne);
            break;
        case DivisorShift:
            convolve(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
                     FinishShift{plan.shift, plan.roundAdd}, rowShift);
            break;
        case DivisorReciprocal:
            convolve(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
                     FinishReciprocal{static_cast<double>(plan.reciprocal)}, rowReciprocal);
            break;
    }
}

}  // namespace kelvor
