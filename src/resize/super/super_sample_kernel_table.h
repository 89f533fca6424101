// The super-sampling driver's kernel table: the row pass of the 2 x 2 means
// (super_sample_internal.h), the baseline until the load hook installs the versions this
// processor allows. The other passes of the driver are plain loops the compiler vectorises.
#pragma once

#include <cstddef>

#include "frame/isa_support.h"

namespace kelvor {

// One destination row of 2 x 2 means: out[o] = (r0[2o] + r0[2o + 1] + r1[2o] + r1[2o + 1] + 2) >> 2
// for o < n, of 8u or 16u elements (16u rows at any address).
using SuperHalvesRowFn = void(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n);

struct SuperSampleKernels {
    SuperHalvesRowFn* halvesRow8u;
    SuperHalvesRowFn* halvesRow16u;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
SuperSampleKernels superSampleKernelsFor(const IsaSupport& isa);

// Written once at load (installResizeKernels in ../resize.cpp calls installSuperSampleKernels), read by every call.
extern SuperSampleKernels superSampleKernels;
void installSuperSampleKernels(const IsaSupport& isa);

namespace baseline {
SuperHalvesRowFn SuperHalvesRow_8u;
SuperHalvesRowFn SuperHalvesRow_16u;
}  // namespace baseline
namespace avx2 {
SuperHalvesRowFn SuperHalvesRow_8u;
SuperHalvesRowFn SuperHalvesRow_16u;
}  // namespace avx2

}  // namespace kelvor
