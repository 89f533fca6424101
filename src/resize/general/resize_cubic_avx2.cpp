// AVX2 cubic passes, with the scalar passes' results bit for bit.
//
// Horizontal: the forward differences of whole samples are exact in doubles, so they are taken in
// 32-bit integer lanes instead (the same values: |D3| <= 8 * 65535) and converted exactly. The
// column factors S, Q, R are the scalar pass's own doubles, formed once per call (cubicFactors).
// Then v = ((a + R D3) + Q D2) + S D1 with one IEEE double operation per step, in that order, four
// columns per register, rounded to float as the scalar pass does (both use the current rounding
// mode, which the exports set to round to nearest).
// Vertical: the buffers hold floats, whose differences are not always exact, so everything is in
// doubles in the scalar order. The clamp to 0 .. maximum uses max and min, which give what the
// scalar comparisons give for every finite value (a sum of finite floats); the truncating
// conversion then takes the clamped value.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>

#include "resize/general/resize_cubic.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_general_internal.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

#include "resize/general/resize_lanes_avx2.h"

// One 32-bit integer lane half (four columns) to doubles.
KELVOR_ALWAYS_INLINE __m256d lowDoubles(__m256i v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
KELVOR_ALWAYS_INLINE __m256d highDoubles(__m256i v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }

// v = ((a + R D3) + Q D2) + S D1 for four columns.
KELVOR_ALWAYS_INLINE __m256d newtonSum(__m256d a, __m256d d1, __m256d d2, __m256d d3, const double* s,
                                           const double* q, const double* r) {
    __m256d v = _mm256_add_pd(a, _mm256_mul_pd(_mm256_loadu_pd(r), d3));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(q), d2));
    return _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(s), d1));
}

// Eight columns (two groups) per step.
template <bool Wide, bool Contiguous>
void cubicRowLanes(const unsigned char* srcRow, ptrdiff_t vectorCols, ptrdiff_t e,
                                      const CubicVector& v, float* out) {
    const LaneCursor plan(v.lanes);
    const double* s = v.s;
    const double* q = v.q;
    const double* r = v.r;
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 8, g += 2) {
        const LaneControls c = laneControls<Wide>(plan, g);
        const __m256i a = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, c, -e);
        const __m256i cc = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, c, 0);
        const __m256i ee = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, c, e);
        const __m256i gg = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, c, 2 * e);
        const __m256i d1 = _mm256_sub_epi32(cc, a);
        const __m256i d2 = _mm256_sub_epi32(_mm256_sub_epi32(ee, cc), d1);
        const __m256i d3 = _mm256_sub_epi32(_mm256_add_epi32(_mm256_sub_epi32(cc, _mm256_add_epi32(ee, ee)), gg), d2);
        const __m256d lo = newtonSum(lowDoubles(a), lowDoubles(d1), lowDoubles(d2), lowDoubles(d3), s + k, q + k, r + k);
        const __m256d hi = newtonSum(highDoubles(a), highDoubles(d1), highDoubles(d2), highDoubles(d3), s + k + 4,
                                     q + k + 4, r + k + 4);
        _mm256_storeu_ps(out + k, _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo)));
    }
}

template <typename T>
void cubicRowVector(const T* srcRow, int32_t dstCols, const int32_t* colIndices,
                                       const float* colFractions, const CubicVector& v, float* out) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 8 * 8;
    const auto* row = reinterpret_cast<const unsigned char*>(srcRow);
    constexpr ptrdiff_t e = sizeof(T);
    switch (laneForm(v.lanes)) {
        case LaneForm::Narrow: cubicRowLanes<false, false>(row, vectorCols, e, v, out); break;
        case LaneForm::NarrowPairs: cubicRowLanes<false, true>(row, vectorCols, e, v, out); break;
        case LaneForm::Wide: cubicRowLanes<true, false>(row, vectorCols, e, v, out); break;
        case LaneForm::WidePairs: cubicRowLanes<true, true>(row, vectorCols, e, v, out); break;
    }
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if constexpr (sizeof(T) == 1)
        kelvor::CubicRow_8u(srcRow, rest, colIndices + vectorCols, colFractions + vectorCols, out + vectorCols);
    else
        kelvor::CubicRow_16u(srcRow, rest, colIndices + vectorCols, colFractions + vectorCols, out + vectorCols);
}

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
    const int32_t rest = dstCols - static_cast<int32_t>(k);
    if constexpr (sizeof(T) == 1)
        kelvor::CubicBlend_8u(dstRow + k, rest, tf, rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
    else
        kelvor::CubicBlend_16u(reinterpret_cast<uint16_t*>(out + 2 * k), rest, tf, rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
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
    const int32_t rest = dstCols - static_cast<int32_t>(k);
    for (int32_t r = 0; r < rows; ++r) {
        T* row = firstRow + r * rowStep;
        if constexpr (sizeof(T) == 1)
            kelvor::CubicBlend_8u(row + k, rest, ts[r], rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
        else
            kelvor::CubicBlend_16u(reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(row) + 2 * k), rest, ts[r],
                           rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
    }
}

}  // namespace

void CubicLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                   const CubicVector& vector, float* out) {
    cubicRowVector(srcRow, dstCols, colIndices, colFractions, vector, out);
}
void CubicLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                    const CubicVector& vector, float* out) {
    cubicRowVector(srcRow, dstCols, colIndices, colFractions, vector, out);
}

void CubicBlend_8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0, const float* rowP1,
                   const float* rowP2) {
    cubicBlendVector(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void CubicBlend_16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2) {
    cubicBlendVector(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}

void CubicBlendRows_8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                       const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    cubicBlendRowsVector(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}
void CubicBlendRows_16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                        const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    cubicBlendRowsVector(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
