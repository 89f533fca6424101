// Linear rows and blends. Every operand is non-negative and every sum stays below 2^31 (see the
// budgets of ResizePixel in resize_general_internal.h), so int32 arithmetic with right shifts is
// exact and rounds half up. Results never leave the sample range: the weights of each pass sum to
// one whole weight.
#include "resize/general/resize_linear.h"

#include "common/kernel_versions.h"

#include <utility>

#if KELVOR_X86
#include <emmintrin.h>
#endif

#include "common/image_access.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"

namespace kelvor {
namespace {

template <typename T>
void linearRow(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
               uint16_t* out) {
    using Pixel = ResizePixel<T>;
    blockedRow(out, dstCols, [=](ptrdiff_t k) {
        const ptrdiff_t x = colIndices[k];  // may be -1: the column before the region, weight 0
        const int32_t left = loadElem<T>(srcRow, x);
        const int32_t right = loadElem<T>(srcRow, x + 1);
        const int32_t sum = left * colWeights[2 * k] + right * colWeights[2 * k + 1];
        return static_cast<uint16_t>((sum + Pixel::kRowRound) >> Pixel::kRowShift);
    });
}

template <typename T>
void linearBlend(T* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    using Pixel = ResizePixel<T>;
    const int32_t wu = kLinearWhole - wy;
    blockedRow(dstRow, dstCols, [=](ptrdiff_t k) {
        const int32_t sum = wy * int32_t{lower[k]} + wu * int32_t{upper[k]} + Pixel::kBlendRound;
        return static_cast<T>(sum >> Pixel::kBlendShift);
    });
}

// One horizontal row, through the lane plan where the call has one, and one blend.
void rowPass(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
             const LinearVector& vector, uint16_t* out) {
    if (vector.lanes.groups > 0) return resizeKernels.linearLanes8u(srcRow, dstCols, colIndices, colWeights, vector, out);
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void rowPass(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
             const LinearVector& vector, uint16_t* out) {
    if (vector.lanes.groups > 0)
        return resizeKernels.linearLanes16u(srcRow, dstCols, colIndices, colWeights, vector, out);
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void blendPass(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    resizeKernels.linearBlend8u(dstRow, dstCols, wy, upper, lower);
}
void blendPass(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    resizeKernels.linearBlend16u(dstRow, dstCols, wy, upper, lower);
}

// A destination row whose pair of source rows Y, Y + 1 is new: both rows and the blend.
template <typename T>
void pairPass(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy, const int32_t* colIndices,
              const int16_t* colWeights, const LinearVector& vector, uint16_t* upper, uint16_t* lower) {
    if (vector.lanes.groups > 0) {
        if constexpr (sizeof(T) == 1)
            return resizeKernels.linearPairLanes8u(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights,
                                                   vector, upper, lower);
        else
            return resizeKernels.linearPairLanes16u(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights,
                                                    vector, upper, lower);
    }
    rowPass(lowerRow, dstCols, colIndices, colWeights, vector, lower);
    rowPass(upperRow, dstCols, colIndices, colWeights, vector, upper);
    blendPass(dstRow, dstCols, wy, upper, lower);
}

// Two buffers hold the horizontally interpolated rows Y (upper) and Y + 1 (lower) of the current
// destination row. A source row is interpolated only when it enters the pair: the same Y reuses
// both, one row down moves the lower buffer up and fills the other, further down (and at the
// first destination row) refills both. The decision looks at row indices, not addresses: an
// element step of 0 makes every address equal.
template <typename T>
void resizeLinear(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                  const int32_t* rowOffsets, const int32_t* colIndices, const int16_t* rowWeights,
                  const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1, const LinearVector& vector) {
    const auto sourceRow = [&](int32_t row) { return elementRow(src, row, srcStep); };
    uint16_t* upper = buffer0;
    uint16_t* lower = buffer1;
    int32_t current = rowOffsets[0];
    for (int32_t i = 0; i < dstRows; ++i) {
        const int32_t y = rowOffsets[i];
        T* dstRow = elementRow(dst, i, dstStep);
        if (i > 0 && y == current) {
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower);
        } else if (i > 0 && y == current + 1) {
            std::swap(upper, lower);
            rowPass(sourceRow(y + 1), dstCols, colIndices, colWeights, vector, lower);
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower);
        } else {
            LinearVector pair = vector;
            pair.keepRows = i + 1 < dstRows && (rowOffsets[i + 1] == y || rowOffsets[i + 1] == y + 1);
            pairPass(sourceRow(y), sourceRow(y + 1), dstRow, dstCols, rowWeights[i], colIndices, colWeights, pair,
                     upper, lower);
        }
        current = y;
    }
}

}  // namespace

void ResizeLinear_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                     const LinearVector& vector) {
    resizeLinear(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowWeights, colWeights,
                 buffer0, buffer1, vector);
}
void ResizeLinear_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                     const LinearVector& vector) {
    resizeLinear(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowWeights, colWeights,
                 buffer0, buffer1, vector);
}

void fillDoubledRightWeights(const int16_t* colWeights, int32_t dstCols, int16_t* rightWeights) {
    for (int32_t k = 0; k < dstCols; ++k) {
        const int32_t b = colWeights[2 * ptrdiff_t{k} + 1];
        rightWeights[k] = static_cast<int16_t>(b < kLinearWhole ? 2 * b : 32767);
    }
}

void LinearRow_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  uint16_t* out) {
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void LinearRow_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out) {
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}

void LinearBlend_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    linearBlend(dstRow, dstCols, wy, upper, lower);
}
void LinearBlend_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower) {
    linearBlend(dstRow, dstCols, wy, upper, lower);
}

// ---- The baseline entries of the kernel table ----

namespace {

#if KELVOR_X86
// Blends in 16-byte vectors: the arithmetic of the AVX2 blends (resize_linear_avx2.cpp), eight
// samples per register.
// 8u: (U + 32 + floor(w D / 2^14)) >> 6 with D = L - U, q the signed high multiply of 2D and 2w;
// a row at w = 16384 is the lower row at weight 0.
// 16u: the pair multiply-add of (L, U) minus 32768 each with (w, 16384 - w), plus 2^29 back, the
// rounding, the shift; the samples (0 .. 65535) go through the signed pack minus 32768 and get
// their top bit back after it.
void blendSse2_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    const bool whole = wy == kLinearWhole;
    const __m128i w = _mm_set1_epi16(int16_t(whole ? 0 : 2 * wy));
    const __m128i bias = _mm_set1_epi16(32);
    const auto samples = [&](ptrdiff_t k) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k));
        const __m128i u = whole ? l : _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k));
        const __m128i q = _mm_mulhi_epi16(_mm_add_epi16(_mm_sub_epi16(l, u), _mm_sub_epi16(l, u)), w);
        return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(u, bias), q), 6);
    };
    ptrdiff_t k = 0;
    for (; dstCols - k >= 16; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + k), _mm_packus_epi16(samples(k), samples(k + 8)));
    LinearBlend_8u(dstRow + k, dstCols - static_cast<int32_t>(k), wy, upper + k, lower + k);
}

void blendSse2_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    using Pixel = ResizePixel<uint16_t>;
    const __m128i w = _mm_set1_epi32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)));
    const __m128i top = _mm_set1_epi16(int16_t(0x8000));
    const __m128i bias = _mm_set1_epi32(Pixel::kBlendRound + 32768 * kLinearWhole);
    const __m128i packBias = _mm_set1_epi32(32768);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    ptrdiff_t k = 0;
    for (; dstCols - k >= 8; k += 8) {
        const __m128i l = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k)), top);
        const __m128i u = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k)), top);
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(l, u), w);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(l, u), w);
        const __m128i rlo = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(lo, bias), Pixel::kBlendShift), packBias);
        const __m128i rhi = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(hi, bias), Pixel::kBlendShift), packBias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_xor_si128(_mm_packs_epi32(rlo, rhi), top));
    }
    LinearBlend_16u(reinterpret_cast<uint16_t*>(out + 2 * k), dstCols - static_cast<int32_t>(k), wy, upper + k,
                    lower + k);
}
#endif

}  // namespace

void baseline::LinearBlend_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                              const uint16_t* lower) {
#if KELVOR_X86
    blendSse2_8u(dstRow, dstCols, wy, upper, lower);
#else
    linearBlend(dstRow, dstCols, wy, upper, lower);
#endif
}
void baseline::LinearBlend_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                               const uint16_t* lower) {
#if KELVOR_X86
    blendSse2_16u(dstRow, dstCols, wy, upper, lower);
#else
    linearBlend(dstRow, dstCols, wy, upper, lower);
#endif
}

// The baseline has no byte shuffle: its passes through a plan are the scalar rows.
void baseline::LinearLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                              const int16_t* colWeights, const LinearVector&, uint16_t* out) {
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void baseline::LinearLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                               const int16_t* colWeights, const LinearVector&, uint16_t* out) {
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void baseline::LinearPairLanes_8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols,
                                  int32_t wy, const int32_t* colIndices, const int16_t* colWeights,
                                  const LinearVector&, uint16_t* upper, uint16_t* lower) {
    linearRow(upperRow, dstCols, colIndices, colWeights, upper);
    linearRow(lowerRow, dstCols, colIndices, colWeights, lower);
    baseline::LinearBlend_8u(dstRow, dstCols, wy, upper, lower);
}
void baseline::LinearPairLanes_16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow,
                                   int32_t dstCols, int32_t wy, const int32_t* colIndices, const int16_t* colWeights,
                                   const LinearVector&, uint16_t* upper, uint16_t* lower) {
    linearRow(upperRow, dstCols, colIndices, colWeights, upper);
    linearRow(lowerRow, dstCols, colIndices, colWeights, lower);
    baseline::LinearBlend_16u(dstRow, dstCols, wy, upper, lower);
}

}  // namespace kelvor
