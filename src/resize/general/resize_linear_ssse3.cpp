// SSSE3 linear row passes (the kernel table's ssse3 column): the arithmetic of the AVX2 passes
// (resize_linear_avx2.cpp, whose file comment shows that it gives the scalar results bit for
// bit), one lane group per 16-byte register: eight 8u columns or four 16u columns per group.
// The byte shuffle that fetches a group's samples from one window load is what needs SSSE3, and
// the rounding high multiply of the 8u rows is an SSSE3 instruction too. 16u results (0 .. 65535)
// go through the signed pack minus 32768 and get their top bit back after it. A new pair of rows
// is blended in the same step as its row values are made (the baseline blends' arithmetic).
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <tmmintrin.h>

#include <cstddef>

#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_general_internal.h"

KELVOR_BEGIN_SSSE3

namespace kelvor::ssse3 {
namespace {

#include "resize/general/resize_lanes_ssse3.h"

constexpr int32_t kFlippedProducts = 32768 * kLinearWhole;  // 2^29: each sample taken minus 32768

// Eight 8u row values of group g with the doubled right weights b (fillDoubledRightWeights):
// 64 L + (((R - L) b + 128) >> 8), from
// the pairs (L, R) of the plan's 16-bit slots by two multiply-adds of unsigned with signed bytes
// (-64, 64) and (64, 0).
template <bool Wide>
KELVOR_ALWAYS_INLINE __m128i rowValues8(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g, __m128i b) {
    const __m128i pairs = gatherLane<Wide>(srcRow, plan, g, 0);
    const __m128i diff = _mm_maddubs_epi16(pairs, _mm_set1_epi16(int16_t(0x40C0)));
    const __m128i left = _mm_maddubs_epi16(pairs, _mm_set1_epi16(0x0040));
    return _mm_add_epi16(left, _mm_mulhrs_epi16(diff, b));
}

// Four 16u sums of group g: (left, right) minus 32768 each times the weight pairs, plus 2^29.
template <bool Wide>
KELVOR_ALWAYS_INLINE __m128i rowSums16(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                       const int16_t* weights) {
    const __m128i pairs = _mm_xor_si128(gatherLane<Wide>(srcRow, plan, g, 0), _mm_set1_epi16(int16_t(0x8000)));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    return _mm_add_epi32(_mm_madd_epi16(pairs, w), _mm_set1_epi32(kFlippedProducts));
}

// Eight 16u row values (groups g, g + 1).
template <bool Wide>
KELVOR_ALWAYS_INLINE __m128i rowValues16(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                         const int16_t* weights) {
    using Pixel = ResizePixel<uint16_t>;
    const __m128i round = _mm_set1_epi32(Pixel::kRowRound);
    const __m128i packBias = _mm_set1_epi32(32768);
    const __m128i s0 = rowSums16<Wide>(srcRow, plan, g, weights);
    const __m128i s1 = rowSums16<Wide>(srcRow, plan, g + 1, weights + 8);
    const __m128i r0 = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(s0, round), Pixel::kRowShift), packBias);
    const __m128i r1 = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(s1, round), Pixel::kRowShift), packBias);
    return _mm_xor_si128(_mm_packs_epi32(r0, r1), _mm_set1_epi16(int16_t(0x8000)));
}

// 8u and 16u alike: eight columns per step.
template <typename T, bool Wide>
KELVOR_ALWAYS_INLINE __m128i rowValues(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t k,
                                       const int16_t* colWeights, const int16_t* rightWeights) {
    if constexpr (sizeof(T) == 1)
        return rowValues8<Wide>(srcRow, plan, k / 8,
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rightWeights + k)));
    else
        return rowValues16<Wide>(srcRow, plan, k / 4, colWeights + 2 * k);
}

template <typename T, bool Wide>
void rowLanes(const unsigned char* row, ptrdiff_t vectorCols, const int16_t* colWeights, const LinearVector& v,
              uint16_t* out) {
    const LaneCursor plan(v.lanes);
    const int16_t* rightWeights = v.rightWeights;
    for (ptrdiff_t k = 0; k < vectorCols; k += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), rowValues<T, Wide>(row, plan, k, colWeights, rightWeights));
}

// Whole steps of eight columns through the plan, the rest by the scalar pass.
template <typename T>
void linearRowVector(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                     const LinearVector& v, uint16_t* out) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 8 * 8;
    const auto* row = reinterpret_cast<const unsigned char*>(srcRow);
    if (v.lanes.window > kLaneBytes)
        rowLanes<T, true>(row, vectorCols, colWeights, v, out);
    else
        rowLanes<T, false>(row, vectorCols, colWeights, v, out);
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if (rest == 0) return;  // most rows end on a whole step
    if constexpr (sizeof(T) == 1)
        kelvor::LinearRow_8u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
    else
        kelvor::LinearRow_16u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
}

// (x + 32) >> 6 as the rounding high multiply of x by 512, as in the AVX2 pair pass.
KELVOR_ALWAYS_INLINE __m128i roundOffSixBits(__m128i x) { return _mm_mulhrs_epi16(x, _mm_set1_epi16(512)); }

// Eight destination samples from eight upper and lower row values, as 16-bit lanes (8u) or
// stored (16u): the arithmetic of the baseline blends (resize_linear.cpp). 8u in the forms of
// PairBlend, as in the AVX2 pair pass (resize_linear_avx2.cpp).
template <PairBlend Form> KELVOR_ALWAYS_INLINE __m128i blend8u(__m128i u, __m128i l, __m128i w) {
    if constexpr (Form == PairBlend::Exchange) {
        (void)u, (void)w;
        return roundOffSixBits(l);
    } else if constexpr (Form == PairBlend::Mirrored) {
        return roundOffSixBits(_mm_add_epi16(l, _mm_mulhi_epi16(_mm_sub_epi16(u, l), w)));
    } else {
        const __m128i d = _mm_sub_epi16(l, u);
        const __m128i q = Form == PairBlend::Quarter ? _mm_mulhi_epi16(d, w) : _mm_mulhi_epi16(_mm_add_epi16(d, d), w);
        return roundOffSixBits(_mm_add_epi16(u, q));
    }
}
KELVOR_ALWAYS_INLINE __m128i blend16u(__m128i u, __m128i l, __m128i w) {
    using Pixel = ResizePixel<uint16_t>;
    const __m128i top = _mm_set1_epi16(int16_t(0x8000));
    const __m128i bias = _mm_set1_epi32(Pixel::kBlendRound + kFlippedProducts);
    const __m128i packBias = _mm_set1_epi32(32768);
    l = _mm_xor_si128(l, top);
    u = _mm_xor_si128(u, top);
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(l, u), w);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(l, u), w);
    const __m128i rlo = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(lo, bias), Pixel::kBlendShift), packBias);
    const __m128i rhi = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(hi, bias), Pixel::kBlendShift), packBias);
    return _mm_xor_si128(_mm_packs_epi32(rlo, rhi), top);
}

// Both rows of a new pair and their blend, sixteen columns per step: each step's row values go
// to the buffers (where the next row reads them) and, still in registers, into the blend.
template <typename T, bool Wide, bool Keep, PairBlend Form>
void pairRows(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
              const int16_t* colWeights, const LinearVector& v, __m128i w, uint16_t* upper, uint16_t* lower,
              unsigned char* dstRow) {
    const LaneCursor plan(v.lanes);
    const int16_t* rightWeights = v.rightWeights;
    for (ptrdiff_t k = 0; k < vectorCols; k += 16) {
        const __m128i u0 = rowValues<T, Wide>(upperRow, plan, k, colWeights, rightWeights);
        const __m128i l0 = rowValues<T, Wide>(lowerRow, plan, k, colWeights, rightWeights);
        const __m128i u1 = rowValues<T, Wide>(upperRow, plan, k + 8, colWeights, rightWeights);
        const __m128i l1 = rowValues<T, Wide>(lowerRow, plan, k + 8, colWeights, rightWeights);
        if constexpr (Keep) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + k), u0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + k), l0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + k + 8), u1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + k + 8), l1);
        }
        if constexpr (sizeof(T) == 1) {
            const __m128i bytes = _mm_packus_epi16(blend8u<Form>(u0, l0, w), blend8u<Form>(u1, l1, w));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + k), bytes);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + 2 * k), blend16u(u0, l0, w));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + 2 * k + 16), blend16u(u1, l1, w));
        }
    }
}

template <typename T, bool Wide, bool Keep>
void pairRowsForm(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
                  const int16_t* colWeights, const LinearVector& v, int32_t wy, uint16_t* upper, uint16_t* lower,
                  unsigned char* dstRow) {
    if constexpr (sizeof(T) == 2) {
        const __m128i w = _mm_set1_epi32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)));
        pairRows<T, Wide, Keep, PairBlend::Doubled>(upperRow, lowerRow, vectorCols, colWeights, v, w, upper, lower,
                                                    dstRow);
    } else {
        withPairBlend(wy, [&](auto form, int16_t multiplier) {
            pairRows<T, Wide, Keep, decltype(form)::value>(upperRow, lowerRow, vectorCols, colWeights, v,
                                                           _mm_set1_epi16(multiplier), upper, lower, dstRow);
        });
    }
}

template <typename T, bool Wide>
void pairLanes(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
               const int16_t* colWeights, const LinearVector& v, int32_t wy, uint16_t* upper, uint16_t* lower,
               unsigned char* dstRow) {
    if (v.keepRows)
        pairRowsForm<T, Wide, true>(upperRow, lowerRow, vectorCols, colWeights, v, wy, upper, lower, dstRow);
    else
        pairRowsForm<T, Wide, false>(upperRow, lowerRow, vectorCols, colWeights, v, wy, upper, lower, dstRow);
}

template <typename T>
void linearPairVector(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy,
                      const int32_t* colIndices, const int16_t* colWeights, const LinearVector& v, uint16_t* upper,
                      uint16_t* lower) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 16 * 16;
    const auto* u = reinterpret_cast<const unsigned char*>(upperRow);
    const auto* l = reinterpret_cast<const unsigned char*>(lowerRow);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    if (v.lanes.window > kLaneBytes)
        pairLanes<T, true>(u, l, vectorCols, colWeights, v, wy, upper, lower, out);
    else
        pairLanes<T, false>(u, l, vectorCols, colWeights, v, wy, upper, lower, out);
    // The columns after the last whole step, by the baseline pair pass.
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if (rest == 0) return;
    const int32_t* indices = colIndices + vectorCols;
    const int16_t* pairs = colWeights + 2 * vectorCols;
    if constexpr (sizeof(T) == 1)
        baseline::LinearPairLanes_8u(upperRow, lowerRow, dstRow + vectorCols, rest, wy, indices, pairs, v,
                                     upper + vectorCols, lower + vectorCols);
    else
        baseline::LinearPairLanes_16u(upperRow, lowerRow, reinterpret_cast<uint16_t*>(out + 2 * vectorCols), rest, wy,
                                      indices, pairs, v, upper + vectorCols, lower + vectorCols);
}

}  // namespace

void LinearLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                    const LinearVector& v, uint16_t* out) {
    linearRowVector(srcRow, dstCols, colIndices, colWeights, v, out);
}
void LinearLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                     const LinearVector& v, uint16_t* out) {
    linearRowVector(srcRow, dstCols, colIndices, colWeights, v, out);
}
void LinearPairLanes_8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols, int32_t wy,
                        const int32_t* colIndices, const int16_t* colWeights, const LinearVector& v, uint16_t* upper,
                        uint16_t* lower) {
    linearPairVector(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, v, upper, lower);
}
void LinearPairLanes_16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols,
                         int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearVector& v,
                         uint16_t* upper, uint16_t* lower) {
    linearPairVector(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, v, upper, lower);
}

}  // namespace kelvor::ssse3

KELVOR_END_ISA

#endif
