// Linear kernels of the general engine, 14-bit fixed point. A source row is first interpolated
// horizontally into a 16-bit row buffer (LinearRow), then each destination row blends the
// buffers of its upper and lower source row (LinearBlend). Steps are in elements.
#pragma once

#include <cstdint>

#include "resize/general/resize_lanes.h"

namespace kelvor {

// The per-call plan of the row passes: the lane plan (groups = 0 where the call has none), built
// from colIndices with kLinearLanes8u or kLinearLanes16u; for 8u, rightWeights from
// fillDoubledRightWeights.
struct LinearPlan {
    LanePlan lanes;
    const int16_t* rightWeights = nullptr;
    // For the pair pass: whether the next destination row reads the row buffers. Where it does
    // not, the vector steps leave the planned columns of the buffers unwritten (the blend takes
    // the row values from registers).
    bool keepRows = true;
};

// Horizontal pass: out[k] = s[X] * a + s[X + 1] * b rounded, with X = colIndices[k] and (a, b)
// = colWeights[2k], [2k + 1]. 8u keeps 6 fraction bits (sample * 64), 16u whole samples.
template <typename T>
using LinearRowFn = void(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                         const LinearPlan& plan, uint16_t* out);
// Both rows of a new pair (into upper and lower) and the destination row blended from them.
template <typename T>
using LinearPairFn = void(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy,
                          const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan,
                          uint16_t* upper, uint16_t* lower);
// Vertical pass: destination sample = lower * wy + upper * (16384 - wy), rounded half up to a
// whole sample.
template <typename T>
using LinearBlendFn = void(T* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower);

// The passes one call runs, chosen once from the kernel table (the scalar rows where the call
// has no lane plan).
template <typename T> struct LinearPasses {
    LinearRowFn<T>* row;
    LinearPairFn<T>* pair;
    LinearBlendFn<T>* blend;
};

// The whole image: rows from rowOffsets/rowWeights, columns from colIndices/colWeights, two row
// buffers of at least dstCols entries that it uses as the upper and the lower row.
void ResizeLinear_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                     const LinearPlan& plan, const LinearPasses<uint8_t>& passes);
void ResizeLinear_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                      const LinearPlan& plan, const LinearPasses<uint16_t>& passes);

// The 8u lane passes' right weights: 2 b for the right weight b = colWeights[2k + 1] of each
// column, and 32767 for b = 16384 (the column on the image's last pixel), whose double does not
// fit a signed 16-bit lane (resize_passes.h shows that the passes still give 64 R there).
void fillDoubledRightWeights(const int16_t* colWeights, int32_t dstCols, int16_t* rightWeights);

// The scalar tails every version ends its rows with: columns from .. dstCols - 1 of the passes
// above (colIndices, colWeights and the buffers indexed by destination column as there).
void linearRowTail(const uint8_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out);
void linearRowTail(const uint16_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out);
void linearBlendTail(uint8_t* dstRow, int32_t from, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower);
void linearBlendTail(uint16_t* dstRow, int32_t from, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower);
void linearPairTail(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t from, int32_t dstCols,
                    int32_t wy, const int32_t* colIndices, const int16_t* colWeights, uint16_t* upper,
                    uint16_t* lower);
void linearPairTail(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t from,
                    int32_t dstCols, int32_t wy, const int32_t* colIndices, const int16_t* colWeights,
                    uint16_t* upper, uint16_t* lower);

}  // namespace kelvor
