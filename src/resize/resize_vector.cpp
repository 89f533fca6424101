// The load-time choice between the scalar and the vector resize passes: one function with a
// baseline and an AVX2 version, which the loader picks like every other instruction-set version.
// Both versions and the call that dispatches between them sit in this file, as the compiler
// needs them together to make the load-time choice.
#include "resize_vector.h"

namespace kelvor {
namespace {

KELVOR_ISA_BASELINE_VERSION bool processorRunsVectorPasses() { return false; }
#if KELVOR_RESIZE_VECTOR
KELVOR_ISA_AVX2_VERSION bool processorRunsVectorPasses() { return true; }
#endif

}  // namespace

bool resizeVectorPasses() { return processorRunsVectorPasses(); }

}  // namespace kelvor
