// The convert subsystem's kernel table: one pointer per row kernel (convert_rows.h), the
// baseline versions until the load hook installs the versions this processor allows
// (frame/isa_support.h).
#pragma once

#include "common/kernel_table.h"
#include "convert/convert_rows.h"
#include "frame/isa_support.h"

namespace kelvor {

// raise: threshold "less than" (values below it are raised); lower: "greater than".
#define KELVOR_CONVERT_KERNELS(X)                                                                \
    X(ConvertRowFn, widen8u16s)                                                                  \
    X(ConvertRowFn, clamp16s8u)                                                                  \
    X(ConvertRowFn, widen16s32f)                                                                 \
    X(ConvertRowFn, truncate32f16s)                                                              \
    X(ConvertRowFn, nearest32f16s)                                                               \
    X(ThresholdRow8uFn, raise8u)                                                                 \
    X(ThresholdRow8uFn, lower8u)                                                                 \
    X(ThresholdRow16sFn, raise16s)                                                               \
    X(ThresholdRow16sFn, lower16s)                                                               \
    X(ConvertRowFn, abs16s)

struct ConvertKernels {
    KELVOR_CONVERT_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (16-byte SSE2 vectors on x86, the element rules elsewhere), AVX2
// (x86 builds with the AVX2 versions) and NEON (64-bit ARM builds), one template per kernel
// (convert_vectors.h) instantiated for each.
namespace baseline {
KELVOR_CONVERT_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_CONVERT_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace neon {
KELVOR_CONVERT_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
ConvertKernels convertKernelsFor(const IsaSupport& isa);

// Written once at load by installConvertKernels (frame/kernel_tables.h), read by every call.
extern ConvertKernels convertKernels;

}  // namespace kelvor
