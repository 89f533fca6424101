// AVX2 linear passes (the kernel table's avx2 column), with the scalar passes' results bit for bit.
//
// 8u rows, sixteen columns per step: with (a, b) = (16384 - w, w), the scalar value is
//     (L a + R b + 128) >> 8 = 64 L + (((R - L) b + 128) >> 8),
// since 16384 L is 64 L whole units of 256. The second term is the rounding high multiply of
// 16-bit lanes, mulhrs(x, y) = floor((x y + 2^14) / 2^15), of x = 64 (R - L) (|x| <= 16320)
// and y = 2b: floor((128 (R - L) b + 2^14) / 2^15) = floor(((R - L) b + 128) / 256) exactly. At
// b = 16384, whose double does not fit, y is 32767: mulhrs(x, 32767) = x + floor(1/2 - x / 2^15)
// = x, since |x| / 2^15 < 1/2; the value is 64 R as it should be. The lane plan puts each
// column's pair (L, R) into one 16-bit slot, L in its low byte; the multiply-add of unsigned
// bytes with the signed bytes (-64, 64) gives x (nothing saturates), and with (64, 0) 64 L.
// 8u blends: with D = L - U (row values up to 16320) and w = wy below 16384, the scalar sample is
//     (w L + (16384 - w) U + 2^19) >> 20 = (U + 32 + floor(w D / 2^14)) >> 6,
// since 16384 U + w D + 2^19 = 2^14 m + r with the whole number m = U + 32 + q,
// q = floor(w D / 2^14) and 0 <= r < 2^14, and floor((2^14 m + r) / 2^20) = floor(m / 64) as r
// adds less than one unit to m. q is a signed high multiply: of 2D and 2w (|2D| <= 32640,
// 2w <= 32766), or of D and 4w where 4w fits, or the same from the lower row's side (the forms
// of blend8 below); every sum fits a 16-bit lane. A row at w = 16384 is the lower row alone.
// 16u rows and blends: the pair multiply-add of 16-bit lanes gives left * a + right * b in 32
// bits exactly. 16u samples up to 65535 do not fit a signed 16-bit lane, so each is taken minus
// 32768 (its top bit flipped); a pair's weights sum to 16384, so the sum comes out
// 32768 * 16384 = 2^29 low, which is added back; every value stays within [-2^29, 2^30).
// The rounding constants and shifts are the scalar ones, and the results lie in the sample range,
// so packing them saturates nothing. Packs work per 128-bit half, which the 64-bit permutation
// puts back in order.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>

#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_general_internal.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

#include "resize/general/resize_lanes_avx2.h"

constexpr int32_t kTopBit16 = 0x8000;
constexpr int32_t kFlippedProducts = 32768 * kLinearWhole;  // 2^29, see the file comment

// Sixteen 8u row values (groups g and g + 1) with the controls c and doubled right weights b.
template <bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE __m256i rowValues8(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                             const LaneControls& c, __m256i b) {
    const __m256i pairs = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, c, 0);
    const __m256i diff = _mm256_maddubs_epi16(pairs, _mm256_set1_epi16(int16_t(0x40C0)));  // bytes -64, 64
    const __m256i left = _mm256_maddubs_epi16(pairs, _mm256_set1_epi16(0x0040));           // bytes 64, 0
    return _mm256_add_epi16(left, _mm256_mulhrs_epi16(diff, b));
}

template <bool Wide, bool Contiguous>
void linearRowLanes8(const unsigned char* srcRow, ptrdiff_t vectorCols, const LinearVector& v,
                                        uint16_t* out) {
    const LaneCursor plan(v.lanes);
    const int16_t* rightWeights = v.rightWeights;
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 16, g += 2) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rightWeights + k));
        const __m256i value = rowValues8<Wide, Contiguous>(srcRow, plan, g, laneControls<Wide>(plan, g), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), value);
    }
}

// Eight columns (two groups) of 16u as (left, right) 16-bit pairs times their weight pairs.
template <bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE __m256i rowSums16(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                            const int16_t* weights) {
    const __m256i pairs = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, laneControls<Wide>(plan, g), 0);
    const __m256i flipped = _mm256_xor_si256(pairs, _mm256_set1_epi16(int16_t(kTopBit16)));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    return _mm256_add_epi32(_mm256_madd_epi16(flipped, w), _mm256_set1_epi32(kFlippedProducts));
}

// Sixteen 16u row values (groups g .. g + 3).
template <bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE __m256i rowValues16(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                              const int16_t* weights) {
    using Pixel = ResizePixel<uint16_t>;
    const __m256i round = _mm256_set1_epi32(Pixel::kRowRound);
    const __m256i s01 = rowSums16<Wide, Contiguous>(srcRow, plan, g, weights);
    const __m256i s23 = rowSums16<Wide, Contiguous>(srcRow, plan, g + 2, weights + 16);
    const __m256i r01 = _mm256_srli_epi32(_mm256_add_epi32(s01, round), Pixel::kRowShift);
    const __m256i r23 = _mm256_srli_epi32(_mm256_add_epi32(s23, round), Pixel::kRowShift);
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(r01, r23), 0xD8);
}

template <bool Wide, bool Contiguous>
void linearRowLanes16(const unsigned char* srcRow, ptrdiff_t vectorCols,
                                         const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    const LaneCursor plan(v.lanes);
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 16, g += 4)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), rowValues16<Wide, Contiguous>(srcRow, plan, g, colWeights + 2 * k));
}

template <typename T, bool Wide, bool Contiguous>
void rowLanes(const unsigned char* row, ptrdiff_t vectorCols, const int16_t* colWeights,
                                 const LinearVector& v, uint16_t* out) {
    if constexpr (sizeof(T) == 1)
        linearRowLanes8<Wide, Contiguous>(row, vectorCols, v, out);
    else
        linearRowLanes16<Wide, Contiguous>(row, vectorCols, colWeights, v, out);
}

// Whole steps of sixteen columns through the plan, the rest by the scalar pass.
template <typename T>
void linearRowVector(const T* srcRow, int32_t dstCols, const int32_t* colIndices,
                                        const int16_t* colWeights, const LinearVector& v, uint16_t* out) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 16 * 16;
    const auto* row = reinterpret_cast<const unsigned char*>(srcRow);
    switch (laneForm(v.lanes)) {
        case LaneForm::Narrow: rowLanes<T, false, false>(row, vectorCols, colWeights, v, out); break;
        case LaneForm::NarrowPairs: rowLanes<T, false, true>(row, vectorCols, colWeights, v, out); break;
        case LaneForm::Wide: rowLanes<T, true, false>(row, vectorCols, colWeights, v, out); break;
        case LaneForm::WidePairs: rowLanes<T, true, true>(row, vectorCols, colWeights, v, out); break;
    }
    const int32_t rest = dstCols - static_cast<int32_t>(vectorCols);
    if (rest == 0) return;  // most rows end on a whole step
    if constexpr (sizeof(T) == 1)
        kelvor::LinearRow_8u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
    else
        kelvor::LinearRow_16u(srcRow, rest, colIndices + vectorCols, colWeights + 2 * vectorCols, out + vectorCols);
}

// The weight pair (wy, 16384 - wy) of a 16u blend, for the pair multiply-add.
KELVOR_ALWAYS_INLINE __m256i blendWeights16(int32_t wy) {
    return _mm256_set1_epi32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)));
}

// Sixteen 16u samples in column order (the unpacks and the pack work per half).
KELVOR_ALWAYS_INLINE __m256i blendValues16(__m256i u, __m256i l, __m256i weights) {
    using Pixel = ResizePixel<uint16_t>;
    const __m256i top = _mm256_set1_epi16(int16_t(kTopBit16));
    l = _mm256_xor_si256(l, top);
    u = _mm256_xor_si256(u, top);
    const __m256i bias = _mm256_set1_epi32(Pixel::kBlendRound + kFlippedProducts);
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(l, u), weights);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(l, u), weights);
    const __m256i rlo = _mm256_srli_epi32(_mm256_add_epi32(lo, bias), Pixel::kBlendShift);
    const __m256i rhi = _mm256_srli_epi32(_mm256_add_epi32(hi, bias), Pixel::kBlendShift);
    return _mm256_packus_epi32(rlo, rhi);
}

KELVOR_ALWAYS_INLINE __m256i loadRow16(const uint16_t* row) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
}

// (x + 32) >> 6 as the rounding high multiply of x by 512: floor((512 x + 2^14) / 2^15) =
// floor((x + 32) / 64) for every 16-bit x. One multiply in place of an addition and a shift:
// the passes keep the adders and shifters busier than the multipliers.
KELVOR_ALWAYS_INLINE __m256i roundOffSixBits(__m256i x) { return _mm256_mulhrs_epi16(x, _mm256_set1_epi16(512)); }

// 8u blends in the four forms of PairBlend (resize_general_internal.h), decided once per row.
// With the scalar sample (U + 32 + floor(wy D / 2^14)) >> 6 (the file comment): below 8192
// q = floor(wy D / 2^14) is the high multiply of D and 4 wy (which fits a signed lane), the same
// product as that of 2D and 2 wy. Above 8192 the blend is taken from the other side: since
//     16384 U + wy (L - U) = 16384 L + (16384 - wy) (U - L),
// the sample is also (L + 32 + floor((16384 - wy) (U - L) / 2^14)) >> 6, whose weight is below
// 8192 again, so it takes the single high multiply by 4 (16384 - wy). At exactly 8192, where
// neither weight times 4 fits, the doubled product of 2D and 2 wy; at 16384 the lower row alone.
//
// Sixteen 8u samples as 16-bit lanes from sixteen upper and lower row values; w is the form's
// multiplier (withPairBlend).
template <PairBlend Form> KELVOR_ALWAYS_INLINE __m256i blend8(__m256i u, __m256i l, __m256i w) {
    if constexpr (Form == PairBlend::Exchange) {
        (void)u, (void)w;
        return roundOffSixBits(l);
    } else if constexpr (Form == PairBlend::Mirrored) {
        return roundOffSixBits(_mm256_add_epi16(l, _mm256_mulhi_epi16(_mm256_sub_epi16(u, l), w)));
    } else {
        const __m256i d = _mm256_sub_epi16(l, u);
        const __m256i q = Form == PairBlend::Quarter ? _mm256_mulhi_epi16(d, w)
                                                     : _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w);
        return roundOffSixBits(_mm256_add_epi16(u, q));
    }
}

template <PairBlend Form>
void blendRows8(uint8_t* dstRow, ptrdiff_t vectorCols, __m256i w, const uint16_t* upper, const uint16_t* lower) {
    for (ptrdiff_t k = 0; k < vectorCols; k += 32) {
        const __m256i a = blend8<Form>(loadRow16(upper + k), loadRow16(lower + k), w);
        const __m256i b = blend8<Form>(loadRow16(upper + k + 16), loadRow16(lower + k + 16), w);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dstRow + k), bytes);
    }
}

void blendVector8(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                     const uint16_t* lower) {
    const ptrdiff_t k = ptrdiff_t{dstCols} / 32 * 32;
    withPairBlend(wy, [&](auto form, int16_t multiplier) {
        blendRows8<decltype(form)::value>(dstRow, k, _mm256_set1_epi16(multiplier), upper, lower);
    });
    if (k < dstCols) kelvor::LinearBlend_8u(dstRow + k, dstCols - static_cast<int32_t>(k), wy, upper + k, lower + k);
}

void blendVector16(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                      const uint16_t* lower) {
    const __m256i weights = blendWeights16(wy);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    ptrdiff_t k = 0;
    for (; dstCols - k >= 16; k += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k),
                            blendValues16(loadRow16(upper + k), loadRow16(lower + k), weights));
    if (k < dstCols)
        kelvor::LinearBlend_16u(reinterpret_cast<uint16_t*>(out + 2 * k), dstCols - static_cast<int32_t>(k), wy, upper + k,
                    lower + k);
}

// Both rows of a destination row whose pair of source rows is new, and its blend: each step's
// row values go to the buffers (where the next row reads them) and, still in registers, into
// the blend. 8u: up to sixty-four columns per step where the row has them, so that the blended
// samples leave in few packs and 32-byte stores; the buffer stores and the form of the blend are
// decided once per row (withPairBlend).
template <bool Wide, bool Contiguous, bool Keep, PairBlend Form>
KELVOR_ALWAYS_INLINE __m256i pairStep8(const unsigned char* upperRow, const unsigned char* lowerRow,
                                       const LaneCursor& plan, const int16_t* rightWeights, ptrdiff_t k, ptrdiff_t g,
                                       __m256i w, uint16_t* upper, uint16_t* lower) {
    const LaneControls c = laneControls<Wide>(plan, g);
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rightWeights + k));
    const __m256i u = rowValues8<Wide, Contiguous>(upperRow, plan, g, c, b);
    const __m256i l = rowValues8<Wide, Contiguous>(lowerRow, plan, g, c, b);
    if constexpr (Keep) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(upper + k), u);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower + k), l);
    }
    return blend8<Form>(u, l, w);
}

template <bool Wide, bool Contiguous, bool Keep, PairBlend Form>
void pairRows8(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
               const LinearVector& v, __m256i w, uint16_t* upper, uint16_t* lower, uint8_t* dstRow) {
    const LaneCursor plan(v.lanes);
    const int16_t* rightWeights = v.rightWeights;
    // Step k (sixteen columns) takes groups g = k / 8 and g + 1; g is counted alongside k.
    const auto step = [&](ptrdiff_t k, ptrdiff_t g) {
        return pairStep8<Wide, Contiguous, Keep, Form>(upperRow, lowerRow, plan, rightWeights, k, g, w, upper, lower);
    };
    const auto store32 = [&](ptrdiff_t k, __m256i s0, __m256i s1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dstRow + k),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(s0, s1), 0xD8));
    };
    ptrdiff_t k = 0, g = 0;
    for (; vectorCols - k >= 64; k += 64, g += 8) {
        const __m256i s0 = step(k, g), s1 = step(k + 16, g + 2), s2 = step(k + 32, g + 4), s3 = step(k + 48, g + 6);
        store32(k, s0, s1);
        store32(k + 32, s2, s3);
    }
    for (; vectorCols - k >= 32; k += 32, g += 4) store32(k, step(k, g), step(k + 16, g + 2));
    if (k < vectorCols) {
        const __m256i s = step(k, g);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(s, s), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + k), _mm256_castsi256_si128(bytes));
    }
}

template <bool Wide, bool Contiguous, bool Keep>
void pairRowsForm8(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
                   const LinearVector& v, int32_t wy, uint16_t* upper, uint16_t* lower, uint8_t* dstRow) {
    withPairBlend(wy, [&](auto form, int16_t multiplier) {
        pairRows8<Wide, Contiguous, Keep, decltype(form)::value>(upperRow, lowerRow, vectorCols, v,
                                                                 _mm256_set1_epi16(multiplier), upper, lower, dstRow);
    });
}

template <bool Wide, bool Contiguous>
void linearPairLanes8(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
                      const LinearVector& v, int32_t wy, uint16_t* upper, uint16_t* lower, uint8_t* dstRow) {
    if (v.keepRows)
        pairRowsForm8<Wide, Contiguous, true>(upperRow, lowerRow, vectorCols, v, wy, upper, lower, dstRow);
    else
        pairRowsForm8<Wide, Contiguous, false>(upperRow, lowerRow, vectorCols, v, wy, upper, lower, dstRow);
}

template <bool Wide, bool Contiguous>
void linearPairLanes16(const unsigned char* upperRow, const unsigned char* lowerRow,
                                          ptrdiff_t vectorCols, const int16_t* colWeights, const LinearVector& v,
                                          __m256i weights, uint16_t* upper, uint16_t* lower,
                                          unsigned char* dstRow) {
    const LaneCursor plan(v.lanes);
    const bool keep = v.keepRows;
    for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += 16, g += 4) {
        const __m256i u = rowValues16<Wide, Contiguous>(upperRow, plan, g, colWeights + 2 * k);
        const __m256i l = rowValues16<Wide, Contiguous>(lowerRow, plan, g, colWeights + 2 * k);
        if (keep) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(upper + k), u);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower + k), l);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dstRow + 2 * k), blendValues16(u, l, weights));
    }
}

template <typename T, bool Wide, bool Contiguous>
void pairLanes(const unsigned char* u, const unsigned char* l, ptrdiff_t vectorCols,
                                  const int16_t* colWeights, const LinearVector& v, int32_t wy, __m256i weights,
                                  uint16_t* upper, uint16_t* lower, unsigned char* out) {
    if constexpr (sizeof(T) == 1)
        linearPairLanes8<Wide, Contiguous>(u, l, vectorCols, v, wy, upper, lower, out);
    else
        linearPairLanes16<Wide, Contiguous>(u, l, vectorCols, colWeights, v, weights, upper, lower, out);
}

template <typename T>
void linearPairVector(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy,
                                         const int32_t* colIndices, const int16_t* colWeights, const LinearVector& v,
                                         uint16_t* upper, uint16_t* lower) {
    const ptrdiff_t vectorCols = ptrdiff_t{v.lanes.plannedColumns()} / 16 * 16;
    const auto* u = reinterpret_cast<const unsigned char*>(upperRow);
    const auto* l = reinterpret_cast<const unsigned char*>(lowerRow);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    const __m256i weights = blendWeights16(wy);  // the 16u pair pass's; 8u takes its form from wy
    switch (laneForm(v.lanes)) {
        case LaneForm::Narrow: pairLanes<T, false, false>(u, l, vectorCols, colWeights, v, wy, weights, upper, lower, out); break;
        case LaneForm::NarrowPairs: pairLanes<T, false, true>(u, l, vectorCols, colWeights, v, wy, weights, upper, lower, out); break;
        case LaneForm::Wide: pairLanes<T, true, false>(u, l, vectorCols, colWeights, v, wy, weights, upper, lower, out); break;
        case LaneForm::WidePairs: pairLanes<T, true, true>(u, l, vectorCols, colWeights, v, wy, weights, upper, lower, out); break;
    }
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
                        const int32_t* colIndices, const int16_t* colWeights, const LinearVector& vector,
                        uint16_t* upper, uint16_t* lower) {
    linearPairVector(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, vector, upper, lower);
}
void LinearPairLanes_16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols,
                         int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearVector& vector,
                         uint16_t* upper, uint16_t* lower) {
    linearPairVector(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, vector, upper, lower);
}

void LinearBlend_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    blendVector8(dstRow, dstCols, wy, upper, lower);
}
void LinearBlend_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    blendVector16(dstRow, dstCols, wy, upper, lower);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
