// The AVX2 versions of the general engine's passes (the kernel table's avx2 column): the passes
// of resize_passes.h on 32-byte vectors, two lane groups per register.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

// Gives the AVX2 column its non-template entry points: each wrapper binds the Avx2 operations to a
// shared vec:: template and passes its arguments on unchanged. The linear and cubic row passes
// produce uint16_t and float rows, which the blends turn into destination pixels; nearest writes
// pixels directly. simd_avx2.h and resize_passes.h come after this macro so that the templates are
// compiled for AVX2, while the headers above stay outside it.
KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"

#include "resize/general/resize_passes.h"

namespace kelvor::avx2 {

// The plan may hold no groups: buildLanePlan returns an empty one when a group's samples span more
// than 32 bytes. A span of 17 samples takes 17 bytes here and fits, but 34 bytes in nearestRow16u
// and does not.
void nearestRow8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                  const NearestPlan& plan) {
    vec::nearestRow<Avx2>(srcRow, dstRow, dstCols, colIndices, plan);
}
void nearestRow16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                   const NearestPlan& plan) {
    vec::nearestRow<Avx2>(srcRow, dstRow, dstCols, colIndices, plan);
}
void linearRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                 const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Avx2>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
// buildLinearTables fills the separate right weights only for one-byte elements, so a 16u pass has
// to take its weights from the pairs in colWeights.
void linearRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                  const LinearPlan& plan, uint16_t* out) {
    vec::linearRow<Avx2>(srcRow, dstCols, colIndices, colWeights, plan, out);
}
void linearPair8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols, int32_t wy,
                  const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                  uint16_t* lower) {
    vec::linearPair<Avx2>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearPair16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols, int32_t wy,
                   const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& plan, uint16_t* upper,
                   uint16_t* lower) {
    vec::linearPair<Avx2>(upperRow, lowerRow, dstRow, dstCols, wy, colIndices, colWeights, plan, upper, lower);
}
void linearBlend8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend8u<Avx2>(dstRow, dstCols, wy, upper, lower);
}
void linearBlend16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    vec::linearBlend16u<Avx2>(dstRow, dstCols, wy, upper, lower);
}
void cubicRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                const CubicPlan& plan, float* out) {
    vec::cubicRow<Avx2>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
void cubicRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 const CubicPlan& plan, float* out) {
    vec::cubicRow<Avx2>(srcRow, dstCols, colIndices, colFractions, plan, out);
}
// t is not confined to 0 .. 1: fillCubicTable also gives fractions from -1 at the image's first
// pixel and up to 2 at its last.
void cubicBlend8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0, const float* rowP1,
                  const float* rowP2) {
    vec::cubicBlend<Avx2>(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void cubicBlend16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                   const float* rowP1, const float* rowP2) {
    vec::cubicBlend<Avx2>(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
// One set of four rows serves the whole batch, so its destination rows must share one source index
// and differ only in their fraction. With a step of 0.25, coordinates 5.0, 5.25, 5.5 and 5.75 all
// have index 5, with fractions 0, 0.25, 0.5 and 0.75.
void cubicBlendRows8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                      const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    vec::cubicBlendRows<Avx2>(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}
void cubicBlendRows16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                       const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    vec::cubicBlendRows<Avx2>(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}

}  // namespace kelvor::avx2

// Ends the AVX2 region; new wrappers belong above it.
KELVOR_END_ISA

#endif
