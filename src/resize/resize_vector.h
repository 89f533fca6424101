// The vector row passes of the resize kernels: AVX2 code that exists only in builds with the
// instruction-set versions (frame/isa_clones.h) and runs only on processors that have AVX2, as
// the loader decides once when it binds resizeVectorPasses. They give the same results as the
// scalar passes bit for bit: every lane does the scalar pass's integer arithmetic, or the same
// IEEE double operation in the same order (no fused multiply-add; AVX2 does not imply FMA).
#pragma once

#include "frame/isa_clones.h"

#if KELVOR_ISA_CLONES_ACTIVE
#define KELVOR_RESIZE_VECTOR 1
// Marks a function compiled for AVX2; it may only be called when resizeVectorPasses() is true.
#define KELVOR_RESIZE_AVX2 __attribute__((target("avx2")))
#else
#define KELVOR_RESIZE_VECTOR 0
#endif

namespace kelvor {

// True when the vector passes exist in this build and the processor can run them. Bound at load
// time (an ifunc); the kernels call it once per call.
bool resizeVectorPasses();

}  // namespace kelvor
