// Cubic kernels of the general engine: four-point polynomial interpolation, separable. Every
// source row entering the window of four is interpolated horizontally into a float row buffer
// (CubicRow); each destination row then combines the four buffers vertically (CubicBlend),
// truncates and clamps. Steps are in elements; arithmetic is double, buffers are float.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "resize/general/resize_lanes.h"

namespace kelvor {

// The single-precision value nearest one third (0.3333333432674408), not the double 1/3: the
// divisor 6 of the cubic term is applied as (1/2) * this. So at t = 2, where the term is
// (t + 1) t (t - 1) / 6 = 1, it weighs 3 * CubicThird = 1.0000000298023224 instead.
inline constexpr float CubicThird = std::bit_cast<float>(uint32_t{0x3EAAAAAB});
static_assert(CubicThird == 1.0f / 3.0f, "nearest float to one third");

// The per-call plan of the row passes: the lane plan (kCubicLanes; groups = 0 where the call has
// none) with the per-column factors s[k] = t + 1, q[k] = (s t) / 2 and r[k] = q (t - 1) CubicThird
// of t = colFractions[k] (cubicFactors), each formed as the scalar pass forms it.
struct CubicPlan {
    LanePlan lanes;
    const double* s = nullptr;
    const double* q = nullptr;
    const double* r = nullptr;
};

// The factors of CubicPlan for count columns.
void cubicFactors(const float* colFractions, int32_t count, double* s, double* q, double* r);

// Horizontal pass: out[k] = the cubic through s[X - 1], s[X], s[X + 1], s[X + 2] at t, rounded
// to float, with X = colIndices[k] and t = colFractions[k]. Not clamped.
template <typename T>
using CubicRowFn = void(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                        const CubicPlan& plan, float* out);
// Vertical pass over the buffers of rows Y - 1, Y, Y + 1, Y + 2 at row fraction t: the cubic's
// value plus 1e-7, truncated toward zero and clamped to the sample range. The blends take window
// rows as the row pass makes them: finite, and below 2^18 in size (resize_cubic.cpp, truncated2,
// shows why).
template <typename T>
using CubicBlendFn = void(T* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                          const float* rowP1, const float* rowP2);
// `rows` (1 .. kCubicSharedRows) destination rows, rowStep elements apart and not overlapping,
// that share the window: row r at fraction ts[r].
inline constexpr int32_t kCubicSharedRows = 4;
template <typename T>
using CubicBlendRowsFn = void(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                              const float* rowM1, const float* row0, const float* rowP1, const float* rowP2);

// The passes one call runs, chosen once from the kernel table (the scalar row where the call has
// no lane plan).
template <typename T> struct CubicPasses {
    CubicRowFn<T>* row;
    CubicBlendFn<T>* blend;
    CubicBlendRowsFn<T>* blendRows;
};

// The whole image: centre rows and fractions from rowOffsets/rowFractions, columns from
// colIndices/colFractions, four row buffers of at least dstCols floats.
void ResizeCubic_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                    int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                    const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                    float* buffer2, float* buffer3, const CubicPlan& plan, const CubicPasses<uint8_t>& passes);
void ResizeCubic_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                     float* buffer2, float* buffer3, const CubicPlan& plan, const CubicPasses<uint16_t>& passes);

// The scalar tails every version ends its rows with: columns from .. dstCols - 1.
void cubicRowTail(const uint8_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out);
void cubicRowTail(const uint16_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out);
void cubicBlendTail(uint8_t* dstRow, int32_t from, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2);
void cubicBlendTail(uint16_t* dstRow, int32_t from, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2);

}  // namespace kelvor
