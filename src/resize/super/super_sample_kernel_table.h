// The super-sampling driver's kernel table: the row passes of the 2 x 2 means
// (super_sample_vectors.h), the baseline until the load hook installs the versions this
// processor allows. The other passes of the driver are plain loops the compiler vectorises.
#pragma once

#include <cstddef>

#include "common/kernel_table.h"
#include "frame/isa_support.h"

namespace kelvor {

// One destination row of 2 x 2 means: out[o] = (r0[2o] + r0[2o + 1] + r1[2o] + r1[2o + 1] + 2) >> 2
// for o < n, of 8u or 16u elements (16u rows at any address).
using SuperHalvesRowFn = void(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n);

#define KELVOR_SUPER_SAMPLE_KERNELS(X)                                                           \
    X(SuperHalvesRowFn, halvesRow8u)                                                             \
    X(SuperHalvesRowFn, halvesRow16u)

struct SuperSampleKernels {
    KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (SSE2 on x86, the same vectors in plain C++ elsewhere), AVX2 (x86
// builds with the AVX2 versions) and NEON (64-bit ARM builds), one template per row
// instantiated for each.
namespace baseline {
KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace neon {
KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
SuperSampleKernels superSampleKernelsFor(const IsaSupport& isa);

// Written once at load (installResizeKernels in ../resize.cpp calls installSuperSampleKernels), read by every call.
extern SuperSampleKernels superSampleKernels;
void installSuperSampleKernels(const IsaSupport& isa);

}  // namespace kelvor
