// The NEON versions of the filter's row functions (filter_kernel_table.h): the passes of
// filter_vectors.h over the NEON wrapper, runs as on SSE2 (16-byte vectors, 32 registers, so the
// passes take their one-pass forms), the rest of each row through the shared walk. Every 64-bit
// ARM processor runs them, so they need no instruction-set region.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>
#include <cstdint>

#include "common/simd/simd_neon.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_vectors.h"
#include "filter/filter_window.h"
#include "kelvorfuncs.h"

namespace kelvor::neon {

void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan, const Filter8uLanePlan& lanes) {
    vec::rows8u<Neon, vec::Finish8uOne<Neon>>(window, w, kernel, out, width, plan, lanes);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                 const Filter8uLanePlan& lanes) {
    vec::rows8u<Neon, vec::Finish8uShift<Neon>>(window, w, kernel, out, width, plan, lanes);
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                      const Filter8uLanePlan& lanes) {
    vec::rows8u<Neon, vec::Finish8uReciprocal<Neon>>(window, w, kernel, out, width, plan, lanes);
}
void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    vec::rows16sExact<Neon>(window, w, kernel, exact, out, width);
}
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    vec::rows16sSplit<Neon>(window, w, kernel, split, out, width);
}
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    vec::rows16sDouble<Neon>(window, w, kernel, out, outStep, width, height);
}

}  // namespace kelvor::neon
#endif
