// AVX2 row gather of the nearest-neighbour kernels (see resize_vector.h): the same samples as the
// scalar gather, thirty-two or sixteen bytes of destination per step.
#pragma once

#include <cstdint>

#include "resize_nearest.h"
#include "resize_vector.h"

#if KELVOR_RESIZE_VECTOR
namespace kelvor {

// One destination row through the lane plan of `vector` (which has groups).
void NearestRowLanes_8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                        const NearestVector& vector);
void NearestRowLanes_16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                         const NearestVector& vector);

}  // namespace kelvor
#endif
