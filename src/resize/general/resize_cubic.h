// Cubic kernels of the general engine: four-point polynomial interpolation, separable. Every
// source row entering the window of four is interpolated horizontally into a float row buffer
// (CubicRow); each destination row then combines the four buffers vertically (CubicBlend),
// truncates and clamps. Steps are in elements; arithmetic is double, buffers are float.
#pragma once

#include <bit>
#include <cstdint>

#include "resize/general/resize_lanes.h"

namespace kelvor {

// The single-precision value nearest one third (0.3333333432674408), not the double 1/3: the
// divisor 6 of the cubic term is applied as (1/2) * this. So at t = 2, where the term is
// (t + 1) t (t - 1) / 6 = 1, it weighs 3 * CubicThird = 1.0000000298023224 instead.
inline constexpr float CubicThird = std::bit_cast<float>(uint32_t{0x3EAAAAAB});
static_assert(CubicThird == 1.0f / 3.0f, "nearest float to one third");

// How one call runs its row passes: scalar, or (where the lane plan, kCubicLanes, has groups)
// the kernel table's lane-plan passes (resize_kernel_table.h) with the per-column factors
// s[k] = t + 1, q[k] = (s t) / 2 and r[k] = q (t - 1) CubicThird of t = colFractions[k]
// (cubicFactors), each formed as the scalar pass forms it.
struct CubicVector {
    LanePlan lanes;
    const double* s = nullptr;
    const double* q = nullptr;
    const double* r = nullptr;
};

// The factors of CubicVector for count columns.
void cubicFactors(const float* colFractions, int32_t count, double* s, double* q, double* r);

// The whole image: centre rows and fractions from rowOffsets/rowFractions, columns from
// colIndices/colFractions, four row buffers of at least dstCols floats.
void ResizeCubic_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                    int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                    const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                    float* buffer2, float* buffer3, const CubicVector& vector);
void ResizeCubic_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                     float* buffer2, float* buffer3, const CubicVector& vector);

// Horizontal pass: out[k] = the cubic through s[X - 1], s[X], s[X + 1], s[X + 2] at t, rounded
// to float, with X = colIndices[k] and t = colFractions[k]. Not clamped.
void CubicRow_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 float* out);
void CubicRow_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out);

// Vertical pass over the buffers of rows Y - 1, Y, Y + 1, Y + 2 at row fraction t: the cubic's
// value plus 1e-7, truncated toward zero and clamped to the sample range.
void CubicBlend_8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                   const float* rowP1, const float* rowP2);
void CubicBlend_16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2);

}  // namespace kelvor
