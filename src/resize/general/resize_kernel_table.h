// The general engine's kernel table: one pointer per row pass of the nearest, linear and cubic
// kernels, the baseline passes until the load hook installs the versions this processor allows
// (frame/isa_support.h). Every version of an entry gives the same bytes as the baseline.
//
// Columns: the baseline (16-byte SSE2 blends on x86, plain loops elsewhere, scalar gathers);
// SSSE3, whose byte shuffle fetches the samples of a lane group from one window load (the
// lane-plan row passes); AVX2, two lane groups per register and 32-byte blends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/isa_support.h"
#include "resize/general/resize_cubic.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_nearest.h"

namespace kelvor {

// Row gathers through a lane plan (called only for plans with groups; the columns after the
// planned ones by the scalar rule).
template <typename T>
using NearestLanesFn = void(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices,
                            const NearestVector& vector);
template <typename T>
using LinearLanesFn = void(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
                           const LinearVector& vector, uint16_t* out);
// Both rows of a new pair and the destination row blended from them (resize_linear.h).
template <typename T>
using LinearPairLanesFn = void(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy,
                               const int32_t* colIndices, const int16_t* colWeights, const LinearVector& vector,
                               uint16_t* upper, uint16_t* lower);
template <typename T>
using CubicLanesFn = void(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                          const CubicVector& vector, float* out);

// Vertical passes (every column). The cubic blends take window rows as the cubic row pass makes
// them: finite, and below 2^18 in size (resize_cubic.cpp, truncated2, shows why).
template <typename T>
using LinearBlendFn = void(T* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower);
template <typename T>
using CubicBlendFn = void(T* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                          const float* rowP1, const float* rowP2);
// `rows` (1 .. kCubicSharedRows) destination rows, rowStep elements apart and not overlapping,
// that share the window: row r at fraction ts[r].
inline constexpr int32_t kCubicSharedRows = 4;
template <typename T>
using CubicBlendRowsFn = void(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                              const float* rowM1, const float* row0, const float* rowP1, const float* rowP2);

struct ResizeKernels {
    bool lanePlans;  // the engine builds lane plans (and their column extras) for the row passes
    NearestLanesFn<uint8_t>* nearestLanes8u;
    NearestLanesFn<uint16_t>* nearestLanes16u;
    LinearLanesFn<uint8_t>* linearLanes8u;
    LinearLanesFn<uint16_t>* linearLanes16u;
    LinearPairLanesFn<uint8_t>* linearPairLanes8u;
    LinearPairLanesFn<uint16_t>* linearPairLanes16u;
    LinearBlendFn<uint8_t>* linearBlend8u;
    LinearBlendFn<uint16_t>* linearBlend16u;
    CubicLanesFn<uint8_t>* cubicLanes8u;
    CubicLanesFn<uint16_t>* cubicLanes16u;
    CubicBlendFn<uint8_t>* cubicBlend8u;
    CubicBlendFn<uint16_t>* cubicBlend16u;
    CubicBlendRowsFn<uint8_t>* cubicBlendRows8u;
    CubicBlendRowsFn<uint16_t>* cubicBlendRows16u;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
ResizeKernels resizeKernelsFor(const IsaSupport& isa);

// Written once at load by installResizeKernels (frame/kernel_tables.h), read by every call.
extern ResizeKernels resizeKernels;

// The baseline passes of every entry (resize_linear.cpp, resize_cubic.cpp, resize_nearest.cpp).
namespace baseline {
NearestLanesFn<uint8_t> NearestLanes_8u;
NearestLanesFn<uint16_t> NearestLanes_16u;
LinearLanesFn<uint8_t> LinearLanes_8u;
LinearLanesFn<uint16_t> LinearLanes_16u;
LinearPairLanesFn<uint8_t> LinearPairLanes_8u;
LinearPairLanesFn<uint16_t> LinearPairLanes_16u;
LinearBlendFn<uint8_t> LinearBlend_8u;
LinearBlendFn<uint16_t> LinearBlend_16u;
CubicLanesFn<uint8_t> CubicLanes_8u;
CubicLanesFn<uint16_t> CubicLanes_16u;
CubicBlendFn<uint8_t> CubicBlend_8u;
CubicBlendFn<uint16_t> CubicBlend_16u;
CubicBlendRowsFn<uint8_t> CubicBlendRows_8u;
CubicBlendRowsFn<uint16_t> CubicBlendRows_16u;
}  // namespace baseline

// The lane-plan row passes with SSSE3 byte shuffles, one lane group per register
// (resize_*_ssse3.cpp; x86 only).
namespace ssse3 {
NearestLanesFn<uint8_t> NearestLanes_8u;
NearestLanesFn<uint16_t> NearestLanes_16u;
LinearLanesFn<uint8_t> LinearLanes_8u;
LinearLanesFn<uint16_t> LinearLanes_16u;
LinearPairLanesFn<uint8_t> LinearPairLanes_8u;
LinearPairLanesFn<uint16_t> LinearPairLanes_16u;
CubicLanesFn<uint8_t> CubicLanes_8u;
CubicLanesFn<uint16_t> CubicLanes_16u;
}  // namespace ssse3

// Every entry in AVX2 (resize_*_avx2.cpp; builds with the AVX2 versions only).
namespace avx2 {
NearestLanesFn<uint8_t> NearestLanes_8u;
NearestLanesFn<uint16_t> NearestLanes_16u;
LinearLanesFn<uint8_t> LinearLanes_8u;
LinearLanesFn<uint16_t> LinearLanes_16u;
LinearPairLanesFn<uint8_t> LinearPairLanes_8u;
LinearPairLanesFn<uint16_t> LinearPairLanes_16u;
LinearBlendFn<uint8_t> LinearBlend_8u;
LinearBlendFn<uint16_t> LinearBlend_16u;
CubicLanesFn<uint8_t> CubicLanes_8u;
CubicLanesFn<uint16_t> CubicLanes_16u;
CubicBlendFn<uint8_t> CubicBlend_8u;
CubicBlendFn<uint16_t> CubicBlend_16u;
CubicBlendRowsFn<uint8_t> CubicBlendRows_8u;
CubicBlendRowsFn<uint16_t> CubicBlendRows_16u;
}  // namespace avx2

}  // namespace kelvor
