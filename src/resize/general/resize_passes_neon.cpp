// The NEON versions of the general engine's passes (the kernel table's neon column): the passes
// of resize_passes.h on 16-byte vectors, one lane group per register, the lane plans' byte
// shuffles by table lookups, and the linear blends. The cubic blends keep the baseline's.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/simd/simd_neon.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

#include "resize/general/resize_passes.h"

namespace kelvor::neon {

// Instantiates the shared vec:: passes with the Neon operations, one plain function per pass and
// element width. The linear row passes leave uint16_t intermediates that the linear blends combine
// into pixels, and linearPair takes both source rows and the destination in one call. The cubic
// row passes stop at float rows. Unlike the x86 versions, no target region surrounds the code.
void nearestRow8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                  const NearestPlan& plan) {
    vec::nearestRow<Neon>(srcRow, dstRow, dstCols, colIndices, plan);
}
void nearestRow16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                   const NearestPlan& plan) {
    vec::nearestRow<Neon>(srcRow, dstRow, dstCols, colIndices, plan);
}
// For a 32-byte window the plan keeps two sets of controls: position 20 is 0x80 in the first and 4
// in the second. A NEON table lookup also yields zero for an out-of-range index such as 0x80, so
// the x86 controls serve unchanged.
void linearRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                 const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Neon>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Neon>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
// Row weights from fillLinearRows run from 0 to 16384 inclusive. The top value occurs on the
// image's last row, where linearTap steps back to the pair last - 1, last and puts the whole
// weight on the second.
void linearPair8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols, int32_t wy,
                  const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                  uint16_t* lower) {
    vec::linearPair<Neon>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearPair16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols, int32_t wy,
                   const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                   uint16_t* lower) {
    vec::linearPair<Neon>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearBlend8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend8u<Neon>(dstRow, dstCols, wy, upper, lower);
}
void linearBlend16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend16u<Neon>(dstRow, dstCols, wy, upper, lower);
}
// A column index names the second of its four pixels. In a 10-pixel row with the region at 0,
// coordinate 9 is stored as index 7 with fraction 2, which reads pixels 6 .. 9.
void cubicRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                const CubicPlan& plan, float* out) {
    vec::cubicRow<Neon>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
void cubicRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 const CubicPlan& plan, float* out) {
    vec::cubicRow<Neon>(srcRow, dstCols, colIndices, colFractions, plan, out);
}

}  // namespace kelvor::neon
#endif
