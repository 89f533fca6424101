// The SSSE3 versions of the general engine's row passes (the kernel table's ssse3 column): the
// passes of resize_passes.h on 16-byte vectors, one lane group per register. The byte shuffle
// that fetches a group's samples from one window load needs SSSE3, and so do the rounding high
// multiply and the byte multiply-add of the 8u linear rows.
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"
// The SSE2 operations Ssse3 inherits stay compiled for SSE2 (common/simd/simd_ssse3.h).
#include "common/simd/simd_sse2.h"

KELVOR_BEGIN_SSSE3
#include "common/simd/simd_ssse3.h"

#include "resize/general/resize_passes.h"

namespace kelvor::ssse3 {

void nearestRow8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                  const NearestPlan& plan) {
    vec::nearestRow<Ssse3>(srcRow, dstRow, dstCols, colIndices, plan);
}
void nearestRow16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                   const NearestPlan& plan) {
    vec::nearestRow<Ssse3>(srcRow, dstRow, dstCols, colIndices, plan);
}
void linearRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                 const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Ssse3>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Ssse3>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearPair8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols, int32_t wy,
                  const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                  uint16_t* lower) {
    vec::linearPair<Ssse3>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearPair16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols, int32_t wy,
                   const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                   uint16_t* lower) {
    vec::linearPair<Ssse3>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void cubicRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                const CubicPlan& plan, float* out) {
    vec::cubicRow<Ssse3>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
void cubicRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 const CubicPlan& plan, float* out) {
    vec::cubicRow<Ssse3>(srcRow, dstCols, colIndices, colFractions, plan, out);
}

}  // namespace kelvor::ssse3

KELVOR_END_ISA

#endif
