// The general engine's kernel table: one pointer per row pass of the nearest, linear and cubic
// kernels, the baseline passes until the load hook installs the versions this processor allows
// (frame/isa_support.h). Every version of an entry gives the same bytes as the baseline.
//
// Columns: the baseline (scalar row passes, 16-byte blends: SSE2 on x86, the same vectors in
// plain C++ elsewhere); SSSE3, whose byte shuffle fetches the samples of a lane group from one
// window load (the row passes, through the call's lane plan); AVX2, two lane groups per register
// and 32-byte blends; NEON (64-bit ARM), the SSSE3 column's row passes and the linear blends on
// 16-byte vectors, the cubic blends staying the baseline's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_table.h"
#include "frame/isa_support.h"
#include "resize/general/resize_cubic.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_nearest.h"

namespace kelvor {

#define KELVOR_RESIZE_KERNELS(X)                                                                 \
    X(NearestRowFn<uint8_t>, nearestRow8u)                                                       \
    X(NearestRowFn<uint16_t>, nearestRow16u)                                                     \
    X(LinearRowFn<uint8_t>, linearRow8u)                                                         \
    X(LinearRowFn<uint16_t>, linearRow16u)                                                       \
    X(LinearPairFn<uint8_t>, linearPair8u)                                                       \
    X(LinearPairFn<uint16_t>, linearPair16u)                                                     \
    X(LinearBlendFn<uint8_t>, linearBlend8u)                                                     \
    X(LinearBlendFn<uint16_t>, linearBlend16u)                                                   \
    X(CubicRowFn<uint8_t>, cubicRow8u)                                                           \
    X(CubicRowFn<uint16_t>, cubicRow16u)                                                         \
    X(CubicBlendFn<uint8_t>, cubicBlend8u)                                                       \
    X(CubicBlendFn<uint16_t>, cubicBlend16u)                                                     \
    X(CubicBlendRowsFn<uint8_t>, cubicBlendRows8u)                                               \
    X(CubicBlendRowsFn<uint16_t>, cubicBlendRows16u)

struct ResizeKernels {
    KELVOR_RESIZE_KERNELS(KELVOR_KERNEL_FIELD)
};

// The baseline passes of every entry (resize_nearest.cpp, resize_linear.cpp, resize_cubic.cpp):
// its row passes are the scalar ones and take no lane plan.
namespace baseline {
KELVOR_RESIZE_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The row passes through lane plans with SSSE3 byte shuffles, one lane group per register
// (resize_passes_ssse3.cpp; x86 only).
namespace ssse3 {
NearestRowFn<uint8_t> nearestRow8u;
NearestRowFn<uint16_t> nearestRow16u;
LinearRowFn<uint8_t> linearRow8u;
LinearRowFn<uint16_t> linearRow16u;
LinearPairFn<uint8_t> linearPair8u;
LinearPairFn<uint16_t> linearPair16u;
CubicRowFn<uint8_t> cubicRow8u;
CubicRowFn<uint16_t> cubicRow16u;
}  // namespace ssse3

// Every entry in AVX2 (resize_passes_avx2.cpp; builds with the AVX2 versions only).
namespace avx2 {
KELVOR_RESIZE_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The row passes through lane plans and the linear blends on 16-byte NEON vectors, the byte
// shuffle by table lookups (resize_passes_neon.cpp; 64-bit ARM only).
namespace neon {
NearestRowFn<uint8_t> nearestRow8u;
NearestRowFn<uint16_t> nearestRow16u;
LinearRowFn<uint8_t> linearRow8u;
LinearRowFn<uint16_t> linearRow16u;
LinearPairFn<uint8_t> linearPair8u;
LinearPairFn<uint16_t> linearPair16u;
LinearBlendFn<uint8_t> linearBlend8u;
LinearBlendFn<uint16_t> linearBlend16u;
CubicRowFn<uint8_t> cubicRow8u;
CubicRowFn<uint16_t> cubicRow16u;
}  // namespace neon

// The versions `isa` allows, best first (pure: tests call it for every column).
ResizeKernels resizeKernelsFor(const IsaSupport& isa);

// Written once at load by installResizeKernels (frame/kernel_tables.h), read by every call.
extern ResizeKernels resizeKernels;

}  // namespace kelvor
