// Linear rows and blends. Every operand is non-negative and every sum stays below 2^31 (see the
// budgets in resize_pixel.h), so int32 arithmetic with right shifts is exact and rounds half up.
// Results never leave the sample range: the weights of each pass sum to one whole weight.
#include "resize_linear.h"

#include <utility>

#include "frame/image_access.h"
#include "resize_blocks.h"
#include "resize_linear_avx2.h"
#include "resize_pixel.h"
#include "resize_tables.h"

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

// One horizontal row and one blend, by the vector passes where the call runs them.
void rowPass(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
             const LinearVector& vector, uint16_t* out) {
#if KELVOR_RESIZE_VECTOR
    if (vector.lanes.groups > 0) return LinearRowLanes_8u(srcRow, dstCols, colIndices, colWeights, vector, out);
#endif
    (void)vector;
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void rowPass(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
             const LinearVector& vector, uint16_t* out) {
#if KELVOR_RESIZE_VECTOR
    if (vector.lanes.groups > 0) return LinearRowLanes_16u(srcRow, dstCols, colIndices, colWeights, vector, out);
#endif
    (void)vector;
    linearRow(srcRow, dstCols, colIndices, colWeights, out);
}
void blendPass(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower,
               const LinearVector& vector) {
#if KELVOR_RESIZE_VECTOR
    if (vector.enabled) return LinearBlendVector_8u(dstRow, dstCols, wy, upper, lower);
#endif
    (void)vector;
    linearBlend(dstRow, dstCols, wy, upper, lower);
}
void blendPass(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower,
               const LinearVector& vector) {
#if KELVOR_RESIZE_VECTOR
    if (vector.enabled) return LinearBlendVector_16u(dstRow, dstCols, wy, upper, lower);
#endif
    (void)vector;
    linearBlend(dstRow, dstCols, wy, upper, lower);
}

// A destination row whose pair of source rows Y, Y + 1 is new: both rows and the blend.
template <typename T>
void pairPass(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy, const int32_t* colIndices,
              const int16_t* colWeights, const LinearVector& vector, uint16_t* upper, uint16_t* lower) {
#if KELVOR_RESIZE_VECTOR
    if (vector.lanes.groups > 0) {
        if constexpr (sizeof(T) == 1)
            return LinearPairLanes_8u(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, vector, upper,
                                      lower);
        else
            return LinearPairLanes_16u(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, vector, upper,
                                       lower);
    }
#endif
    rowPass(lowerRow, dstCols, colIndices, colWeights, vector, lower);
    rowPass(upperRow, dstCols, colIndices, colWeights, vector, upper);
    blendPass(dstRow, dstCols, wy, upper, lower, vector);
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
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower, vector);
        } else if (i > 0 && y == current + 1) {
            std::swap(upper, lower);
            rowPass(sourceRow(y + 1), dstCols, colIndices, colWeights, vector, lower);
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower, vector);
        } else {
            pairPass(sourceRow(y), sourceRow(y + 1), dstRow, dstCols, rowWeights[i], colIndices, colWeights, vector,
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

}  // namespace kelvor
