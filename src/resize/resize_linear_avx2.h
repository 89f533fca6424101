// AVX2 passes of the linear kernels (see resize_vector.h): the same results as LinearRow_* and
// LinearBlend_*, sixteen or thirty-two columns per step, the remaining columns by the scalar pass.
#pragma once

#include <cstdint>

#include "resize_linear.h"
#include "resize_vector.h"

#if KELVOR_RESIZE_VECTOR
namespace kelvor {

// Horizontal pass through the lane plan of `vector` (which has groups).
void LinearRowLanes_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                       const int16_t* colWeights, const LinearVector& vector, uint16_t* out);
void LinearRowLanes_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                        const int16_t* colWeights, const LinearVector& vector, uint16_t* out);

// Vertical pass.
void LinearBlendVector_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                          const uint16_t* lower);
void LinearBlendVector_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                           const uint16_t* lower);

}  // namespace kelvor
#endif
