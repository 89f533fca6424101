// AVX2 linear passes, with the scalar passes' results bit for bit.
//
// 8u rows, sixteen columns per step: with (a, b) = (16384 - w, w), the scalar value is
//     (L a + R b + 128) >> 8 = 64 L + (((R - L) b + 128) >> 8),
// since 16384 L is 64 L whole units of 256. The second term is the rounding high multiply of
// 16-bit lanes: for x = 128 (R - L) (|x| <= 32640) and b <= 16384 it yields
// floor((x b + 2^14) / 2^15) = floor(((R - L) b + 128) / 256) exactly.
// 16u rows, and all blends: the pair multiply-add of 16-bit lanes gives left * a + right * b in
// 32 bits exactly. 16u samples up to 65535 do not fit a signed 16-bit lane, so each is taken
// minus 32768 (its top bit flipped); a pair's weights sum to 16384, so the sum comes out
// 32768 * 16384 = 2^29 low, which is added back; every value stays within [-2^29, 2^30). 8u
// blend row values (up to 16320) fit as they are, and their sums stay below 2^28.
// The rounding constants and shifts are the scalar ones, and the results lie in the sample range,
// so packing them saturates nothing. Packs work per 128-bit half, which the 64-bit permutation
// puts back in order.
#include "resize_linear_avx2.h"

#if KELVOR_RESIZE_VECTOR
#include <immintrin.h>

#include <cstddef>

#include "resize_lanes_avx2.h"
#include "resize_linear.h"
#include "resize_pixel.h"
#include "resize_tables.h"

namespace kelvor {
namespace {

constexpr int32_t kTopBit16 = 0x8000;
constexpr int32_t kFlippedProducts = 32768 * kLinearWhole;  // 2^29, see the file comment

template <bool Wide>
KELVOR_RESIZE_AVX2 void linearRowLanes8(const unsigned char* srcRow, ptrdiff_t vectorCols, const LinearVector& v,
                                        uint16_t* out) {
    const LaneCursor plan(v.lanes);
    const int16_t* rightWeights = v.rightWeights;
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 16, g += 2) {
        const LaneControls c = laneControls<Wide>(plan, g);
        const __m256i left = gatherLanePair<Wide>(srcRow, plan, g, c, 0);
        const __m256i right = gatherLanePair<Wide>(srcRow, plan, g, c, 1);
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rightWeights + k));
        const __m256i x = _mm256_slli_epi16(_mm256_sub_epi16(right, left), 7);
        const __m256i value = _mm256_add_epi16(_mm256_slli_epi16(left, 6), _mm256_mulhrs_epi16(x, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), value);
    }
}

// Eight columns (two groups) of 16u as (left, right) 16-bit pairs times their weight pairs.
template <bool Wide>
KELVOR_RESIZE_AVX2 inline __m256i rowSums16(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                            const int16_t* weights) {
    const __m256i pairs = gatherLanePair<Wide>(srcRow, plan, g, laneControls<Wide>(plan, g), 0);
    const __m256i flipped = _mm256_xor_si256(pairs, _mm256_set1_epi16(int16_t(kTopBit16)));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    return _mm256_add_epi32(_mm256_madd_epi16(flipped, w), _mm256_set1_epi32(kFlippedProducts));
}

template <bool Wide>
KELVOR_RESIZE_AVX2 void linearRowLanes16(const unsigned char* srcRow, ptrdiff_t vectorCols,
                                         const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    using Pixel = ResizePixel<uint16_t>;
    const __m256i round = _mm256_set1_epi32(Pixel::kRowRound);
    const LaneCursor plan(v.lanes);
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 16, g += 4) {
        const __m256i s01 = rowSums16<Wide>(srcRow, plan, g, colWeights + 2 * k);
        const __m256i s23 = rowSums16<Wide>(srcRow, plan, g + 2, colWeights + 2 * k + 16);
        const __m256i r01 = _mm256_srli_epi32(_mm256_add_epi32(s01, round), Pixel::kRowShift);
        const __m256i r23 = _mm256_srli_epi32(_mm256_add_epi32(s23, round), Pixel::kRowShift);
        const __m256i packed = _mm256_packus_epi32(r01, r23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(packed, 0xD8));
    }
}

// Whole steps of sixteen columns through the plan, the rest by the scalar pass.
template <typename T>
KELVOR_RESIZE_AVX2 void linearRowVector(const T* srcRow, int32_t dstCols, const int32_t* colIndices,
                                        const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 16 * 16;
    const auto* row = reinterpret_cast<const unsigned char*>(srcRow);
    const bool wide = v.lanes.window > kLaneBytes;
    if constexpr (sizeof(T) == 1) {
        if (wide)
            linearRowLanes8<true>(row, vectorCols, v, out);
        else
            linearRowLanes8<false>(row, vectorCols, v, out);
    } else {
        if (wide)
            linearRowLanes16<true>(row, vectorCols, colWeights, v, out);
        else
            linearRowLanes16<false>(row, vectorCols, colWeights, v, out);
    }
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if constexpr (sizeof(T) == 1)
        LinearRow_8u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
    else
        LinearRow_16u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
}

// Sixteen destination samples from sixteen lower and upper row values: interleaved (lower,
// upper) pairs times (wy, 16384 - wy), rounded and shifted to 32-bit samples, packed to 16 bits.
template <typename T>
KELVOR_RESIZE_AVX2 inline __m256i blend16(const uint16_t* upper, const uint16_t* lower, __m256i weights) {
    using Pixel = ResizePixel<T>;
    __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    __m256i bias = _mm256_set1_epi32(Pixel::kBlendRound);
    if constexpr (sizeof(T) == 2) {
        const __m256i top = _mm256_set1_epi16(int16_t(kTopBit16));
        l = _mm256_xor_si256(l, top);
        u = _mm256_xor_si256(u, top);
        bias = _mm256_set1_epi32(Pixel::kBlendRound + kFlippedProducts);
    }
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(l, u), weights);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(l, u), weights);
    const __m256i rlo = _mm256_srli_epi32(_mm256_add_epi32(lo, bias), Pixel::kBlendShift);
    const __m256i rhi = _mm256_srli_epi32(_mm256_add_epi32(hi, bias), Pixel::kBlendShift);
    return _mm256_packus_epi32(rlo, rhi);  // in column order: both unpacks work per half
}

KELVOR_RESIZE_AVX2 void blendVector8(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                     const uint16_t* lower) {
    const __m256i weights = _mm256_set1_epi32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)));
    ptrdiff_t k = 0;
    for (; dstCols - k >= 32; k += 32) {
        const __m256i a = blend16<uint8_t>(upper + k, lower + k, weights);
        const __m256i b = blend16<uint8_t>(upper + k + 16, lower + k + 16, weights);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dstRow + k), bytes);
    }
    LinearBlend_8u(dstRow + k, dstCols - static_cast<int32_t>(k), wy, upper + k, lower + k);
}

KELVOR_RESIZE_AVX2 void blendVector16(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                      const uint16_t* lower) {
    const __m256i weights = _mm256_set1_epi32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)));
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    ptrdiff_t k = 0;
    for (; dstCols - k >= 16; k += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k), blend16<uint16_t>(upper + k, lower + k, weights));
    LinearBlend_16u(reinterpret_cast<uint16_t*>(out + 2 * k), dstCols - static_cast<int32_t>(k), wy, upper + k,
                    lower + k);
}

}  // namespace

KELVOR_RESIZE_AVX2 void LinearRowLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                                          const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    linearRowVector(srcRow, dstCols, colIndices, colWeights, v, out);
}
KELVOR_RESIZE_AVX2 void LinearRowLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                                           const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    linearRowVector(srcRow, dstCols, colIndices, colWeights, v, out);
}

KELVOR_RESIZE_AVX2 void LinearBlendVector_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                             const uint16_t* lower) {
    blendVector8(dstRow, dstCols, wy, upper, lower);
}
KELVOR_RESIZE_AVX2 void LinearBlendVector_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                              const uint16_t* lower) {
    blendVector16(dstRow, dstCols, wy, upper, lower);
}

}  // namespace kelvor
#endif
