// The AVX2 versions of the general engine's passes (the kernel table's avx2 column): the passes
// of resize_passes.h on 32-byte vectors, two lane groups per register, and the cubic blends.
//
// The cubic blends stay written for AVX2 alone: the buffers hold floats, whose differences are
// not always exact, so everything is in doubles in the scalar order, four columns per register
// from half a register of floats. The clamp to 0 .. maximum uses max and min before the
// truncating conversion, which give what the scalar comparisons give for every finite value (a
// sum of finite floats). The baseline's blends (resize_cubic.cpp) take two columns per register
// and clamp with the packs after the truncation instead.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"

#include "resize/general/resize_passes.h"

namespace kelvor::avx2 {
namespace {

// The row's factors, as the scalar blend forms them.
struct RowFactors {
    __m256d s;
    __m256d q;
    __m256d r;
};
KELVOR_ALWAYS_INLINE RowFactors rowFactors(float tf) {
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = ((t + (-1.0)) * q) * double{CubicThird};
    return {_mm256_set1_pd(s), _mm256_set1_pd(q), _mm256_set1_pd(r)};
}

// Four columns of the window: the first row and the three differences.
struct WindowDifferences {
    __m256d a;
    __m256d d1;
    __m256d d2;
    __m256d d3;
};
KELVOR_ALWAYS_INLINE WindowDifferences windowDifferences(const float* rowM1, const float* row0,
                                                             const float* rowP1, const float* rowP2) {
    const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(rowM1));
    const __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(row0));
    const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(rowP1));
    const __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(rowP2));
    const __m256d d1 = _mm256_sub_pd(b, a);
    const __m256d d2 = _mm256_sub_pd(_mm256_sub_pd(c, b), d1);
    const __m256d d3 = _mm256_sub_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(d, c), c), b), d2);
    return {a, d1, d2, d3};
}

// Four destination samples as 32-bit integers: the cubic at a row's factors, plus the slack,
// clamped and truncated.
template <typename T>
KELVOR_ALWAYS_INLINE __m128i samples4(const WindowDifferences& w, const RowFactors& f) {
    __m256d v = _mm256_add_pd(w.a, _mm256_mul_pd(w.d3, f.r));
    v = _mm256_add_pd(v, _mm256_mul_pd(w.d2, f.q));
    v = _mm256_add_pd(v, _mm256_mul_pd(w.d1, f.s));
    const __m256d n = _mm256_add_pd(v, _mm256_set1_pd(1e-7));
    const __m256d clamped =
        _mm256_min_pd(_mm256_max_pd(n, _mm256_setzero_pd()), _mm256_set1_pd(double(ResizePixel<T>::kMax)));
    return _mm256_cvttpd_epi32(clamped);
}

template <typename T>
KELVOR_ALWAYS_INLINE __m128i blend4(const float* rowM1, const float* row0, const float* rowP1, const float* rowP2,
                                         const RowFactors& f) {
    return samples4<T>(windowDifferences(rowM1, row0, rowP1, rowP2), f);
}

template <typename T>
void cubicBlendVector(T* dstRow, int32_t dstCols, float tf, const float* rowM1, const float* row0,
                                         const float* rowP1, const float* rowP2) {
    const RowFactors f = rowFactors(tf);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    ptrdiff_t k = 0;
    for (; dstCols - k >= 16; k += 16) {
        const __m128i n0 = blend4<T>(rowM1 + k, row0 + k, rowP1 + k, rowP2 + k, f);
        const __m128i n1 = blend4<T>(rowM1 + k + 4, row0 + k + 4, rowP1 + k + 4, rowP2 + k + 4, f);
        const __m128i n2 = blend4<T>(rowM1 + k + 8, row0 + k + 8, rowP1 + k + 8, rowP2 + k + 8, f);
        const __m128i n3 = blend4<T>(rowM1 + k + 12, row0 + k + 12, rowP1 + k + 12, rowP2 + k + 12, f);
        if constexpr (sizeof(T) == 1) {
            const __m128i words = _mm_packs_epi32(n0, n1);
            const __m128i bytes = _mm_packus_epi16(words, _mm_packs_epi32(n2, n3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packus_epi32(n0, n1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 16), _mm_packus_epi32(n2, n3));
        }
    }
    if (k < dstCols) cubicBlendTail(dstRow, static_cast<int32_t>(k), dstCols, tf, rowM1, row0, rowP1, rowP2);
}

// Up to four destination rows on the same window, eight columns per step: the window's
// differences are formed once and serve every row (they do not depend on the row's factors).
template <typename T>
void cubicBlendRowsVector(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols,
                                             const float* ts, const float* rowM1, const float* row0,
                                             const float* rowP1, const float* rowP2) {
    RowFactors f[kCubicSharedRows];
    for (int32_t r = 0; r < rows; ++r) f[r] = rowFactors(ts[r]);
    ptrdiff_t k = 0;
    for (; dstCols - k >= 8; k += 8) {
        const WindowDifferences lo = windowDifferences(rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
        const WindowDifferences hi = windowDifferences(rowM1 + k + 4, row0 + k + 4, rowP1 + k + 4, rowP2 + k + 4);
        for (int32_t r = 0; r < rows; ++r) {
            const __m128i n0 = samples4<T>(lo, f[r]);
            const __m128i n1 = samples4<T>(hi, f[r]);
            auto* out = reinterpret_cast<unsigned char*>(firstRow + r * rowStep);
            if constexpr (sizeof(T) == 1) {
                const __m128i words = _mm_packs_epi32(n0, n1);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packus_epi32(n0, n1));
            }
        }
    }
    if (k == dstCols) return;
    for (int32_t r = 0; r < rows; ++r)
        cubicBlendTail(firstRow + r * rowStep, static_cast<int32_t>(k), dstCols, ts[r], rowM1, row0, rowP1, rowP2);
}

}  // namespace

void nearestRow8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                  const NearestPlan& plan) {
    vec::nearestRow<Avx2>(srcRow, dstRow, dstCols, colIndices, plan);
}
void nearestRow16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                   const NearestPlan& plan) {
    vec::nearestRow<Avx2>(srcRow, dstRow, dstCols, colIndices, plan);
}
void linearRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                 const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Avx2>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Avx2>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearPair8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols, int32_t wy,
                  const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                  uint16_t* lower) {
    vec::linearPair<Avx2>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearPair16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols, int32_t wy,
                   const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                   uint16_t* lower) {
    vec::linearPair<Avx2>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearBlend8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend8u<Avx2>(dstRow, dstCols, wy, upper, lower);
}
void linearBlend16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend16u<Avx2>(dstRow, dstCols, wy, upper, lower);
}
void cubicRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                const CubicPlan& plan, float* out) {
    vec::cubicRow<Avx2>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
void cubicRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 const CubicPlan& plan, float* out) {
    vec::cubicRow<Avx2>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
void cubicBlend8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0, const float* rowP1,
                  const float* rowP2) {
    cubicBlendVector(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void cubicBlend16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                   const float* rowP1, const float* rowP2) {
    cubicBlendVector(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void cubicBlendRows8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                      const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    cubicBlendRowsVector(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}
void cubicBlendRows16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                       const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    cubicBlendRowsVector(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
