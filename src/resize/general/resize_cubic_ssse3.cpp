// SSSE3 cubic row pass (the kernel table's ssse3 column): the arithmetic of the AVX2 row pass
// (resize_cubic_avx2.cpp, whose file comment shows that it gives the scalar results bit for bit),
// one lane group of four columns per step, two doubles per register. The byte shuffle that
// fetches a group's four taps from window loads is what needs SSSE3.
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <tmmintrin.h>

#include <cstddef>

#include "resize/general/resize_cubic.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

KELVOR_BEGIN_SSSE3

namespace kelvor::ssse3 {
namespace {

#include "resize/general/resize_lanes_ssse3.h"

// The low and the high two 32-bit lanes as doubles (exact).
KELVOR_ALWAYS_INLINE __m128d lowDoubles(__m128i v) { return _mm_cvtepi32_pd(v); }
KELVOR_ALWAYS_INLINE __m128d highDoubles(__m128i v) { return _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)); }

// v = ((a + R D3) + Q D2) + S D1 for two columns, rounded to float (in the low two lanes).
KELVOR_ALWAYS_INLINE __m128 newtonSum(__m128d a, __m128d d1, __m128d d2, __m128d d3, const double* s, const double* q,
                                      const double* r) {
    __m128d v = _mm_add_pd(a, _mm_mul_pd(_mm_loadu_pd(r), d3));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_loadu_pd(q), d2));
    return _mm_cvtpd_ps(_mm_add_pd(v, _mm_mul_pd(_mm_loadu_pd(s), d1)));
}

template <bool Wide>
void cubicRowLanes(const unsigned char* srcRow, ptrdiff_t vectorCols, ptrdiff_t e, const CubicVector& v, float* out) {
    const LaneCursor plan(v.lanes);
    const double* s = v.s;
    const double* q = v.q;
    const double* r = v.r;
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 4, ++g) {
        const __m128i a = gatherLane<Wide>(srcRow, plan, g, -e);
        const __m128i cc = gatherLane<Wide>(srcRow, plan, g, 0);
        const __m128i ee = gatherLane<Wide>(srcRow, plan, g, e);
        const __m128i gg = gatherLane<Wide>(srcRow, plan, g, 2 * e);
        const __m128i d1 = _mm_sub_epi32(cc, a);
        const __m128i d2 = _mm_sub_epi32(_mm_sub_epi32(ee, cc), d1);
        const __m128i d3 = _mm_sub_epi32(_mm_add_epi32(_mm_sub_epi32(cc, _mm_add_epi32(ee, ee)), gg), d2);
        const __m128 lo = newtonSum(lowDoubles(a), lowDoubles(d1), lowDoubles(d2), lowDoubles(d3), s + k, q + k, r + k);
        const __m128 hi = newtonSum(highDoubles(a), highDoubles(d1), highDoubles(d2), highDoubles(d3), s + k + 2,
                                    q + k + 2, r + k + 2);
        _mm_storeu_ps(out + k, _mm_movelh_ps(lo, hi));
    }
}

template <typename T>
void cubicRowVector(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                    const CubicVector& v, float* out) {
    const ptrdiff_t vectorCols = v.lanes.plannedColumns();
    const auto* row = reinterpret_cast<const unsigned char*>(srcRow);
    constexpr ptrdiff_t e = sizeof(T);
    if (v.lanes.window > kLaneBytes)
        cubicRowLanes<true>(row, vectorCols, e, v, out);
    else
        cubicRowLanes<false>(row, vectorCols, e, v, out);
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if constexpr (sizeof(T) == 1)
        kelvor::CubicRow_8u(srcRow, rest, colIndices + vectorCols, colFractions + vectorCols, out + vectorCols);
    else
        kelvor::CubicRow_16u(srcRow, rest, colIndices + vectorCols, colFractions + vectorCols, out + vectorCols);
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

}  // namespace kelvor::ssse3

KELVOR_END_ISA

#endif
