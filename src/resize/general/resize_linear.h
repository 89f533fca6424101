// Linear kernels of the general engine, 14-bit fixed point. A source row is first interpolated
// horizontally into a 16-bit row buffer (LinearRow), then each destination row blends the
// buffers of its upper and lower source row (LinearBlend). Steps are in elements.
#pragma once

#include <cstdint>

#include "resize/general/resize_lanes.h"

namespace kelvor {

// How one call runs its row passes: scalar, or (where the lane plan has groups) through the
// kernel table's lane-plan passes (resize_kernel_table.h). The plan is built from colIndices
// with kLinearLanes8u or kLinearLanes16u; for 8u, rightWeights from fillDoubledRightWeights.
struct LinearVector {
    LanePlan lanes;
    const int16_t* rightWeights = nullptr;
    // For the pair pass: whether the next destination row reads the row buffers. Where it does
    // not, the vector steps leave the planned columns of the buffers unwritten (the blend takes
    // the row values from registers).
    bool keepRows = true;
};

// The whole image: rows from rowOffsets/rowWeights, columns from colIndices/colWeights, two row
// buffers of at least dstCols entries that it uses as the upper and the lower row.
void ResizeLinear_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                     const LinearVector& vector);
void ResizeLinear_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                      const LinearVector& vector);

// The 8u lane passes' right weights: 2 b for the right weight b = colWeights[2k + 1] of each
// column, and 32767 for b = 16384 (the column on the image's last pixel), whose double does not
// fit a signed 16-bit lane (resize_linear_avx2.cpp shows that the passes still give 64 R there).
void fillDoubledRightWeights(const int16_t* colWeights, int32_t dstCols, int16_t* rightWeights);

// Horizontal pass: out[k] = s[X] * a + s[X + 1] * b rounded, with X = colIndices[k] and (a, b)
// = colWeights[2k], [2k + 1]. 8u keeps 6 fraction bits (sample * 64), 16u whole samples.
void LinearRow_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  uint16_t* out);
void LinearRow_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out);

// Vertical pass: destination sample = lower * wy + upper * (16384 - wy), rounded half up to a
// whole sample.
void LinearBlend_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower);
void LinearBlend_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower);

}  // namespace kelvor
