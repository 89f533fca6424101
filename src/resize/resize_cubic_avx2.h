// AVX2 passes of the cubic kernels (see resize_vector.h): the same results as CubicRow_* and
// CubicBlend_*, eight or sixteen columns per step, the remaining columns by the scalar pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resize_cubic.h"
#include "resize_vector.h"

namespace kelvor {

// Destination rows that the vector blend takes together when they share the window.
inline constexpr int32_t kCubicSharedRows = 4;

}  // namespace kelvor

#if KELVOR_RESIZE_VECTOR
namespace kelvor {

// Horizontal pass through the lane plan and column factors of `vector` (whose plan has groups).
void CubicRowLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                      const CubicVector& vector, float* out);
void CubicRowLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                       const float* colFractions, const CubicVector& vector, float* out);

// Vertical pass.
void CubicBlendVector_8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                         const float* rowP1, const float* rowP2);
void CubicBlendVector_16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                          const float* rowP1, const float* rowP2);

// Vertical pass of `rows` (1 .. kCubicSharedRows) destination rows, rowStep elements apart and
// not overlapping, that share the window: row r at fraction ts[r].
void CubicBlendRowsVector_8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                             const float* rowM1, const float* row0, const float* rowP1, const float* rowP2);
void CubicBlendRowsVector_16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols,
                              const float* ts, const float* rowM1, const float* row0, const float* rowP1,
                              const float* rowP2);

}  // namespace kelvor
#endif
