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

// Both rows of a new pair (Y into `upper`, Y + 1 into `lower`) and the destination row blended
// from them at weight wy: the same as two horizontal passes and a blend.
void LinearPairLanes_8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols,
                        int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearVector& vector,
                        uint16_t* upper, uint16_t* lower);
void LinearPairLanes_16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols,
                         int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearVector& vector,
                         uint16_t* upper, uint16_t* lower);

// Vertical pass.
void LinearBlendVector_8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                          const uint16_t* lower);
void LinearBlendVector_16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                           const uint16_t* lower);

}  // namespace kelvor
#endif
