// The AVX2 versions of the filter's 8-bit row functions (filter_kernel_table.h): the passes of
// filter_vectors.h over the AVX2 wrapper, runs of 32 pixels, the rest of each row through the
// shared walk. The 16-bit ones are in filter_rows_avx2.cpp.
//
// The passes are compiled for AVX2 by the region around their header and instantiated here only
// with the AVX2 wrapper; every other header comes first, outside the region
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "filter/filter_vectors.h"

namespace kelvor::avx2 {

void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan, const Filter8uLanePlan& lanes) {
    vec::rows8u<Avx2, vec::Finish8uOne<Avx2>>(window, w, kernel, out, width, plan, lanes);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                 const Filter8uLanePlan& lanes) {
    vec::rows8u<Avx2, vec::Finish8uShift<Avx2>>(window, w, kernel, out, width, plan, lanes);
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                      const Filter8uLanePlan& lanes) {
    vec::rows8u<Avx2, vec::Finish8uReciprocal<Avx2>>(window, w, kernel, out, width, plan, lanes);
}
}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
