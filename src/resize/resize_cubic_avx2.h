// AVX2 passes of the cubic kernels (see resize_vector.h): the same results as CubicRow_* and
// CubicBlend_*, eight or sixteen columns per step, the remaining columns by the scalar pass.
#pragma once

#include <cstdint>

#include "resize_cubic.h"
#include "resize_vector.h"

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

}  // namespace kelvor
#endif
