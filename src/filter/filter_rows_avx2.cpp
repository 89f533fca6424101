// The AVX2 versions of the filter's 16-bit row functions (filter_kernel_table.h): the passes of
// filter_vectors.h over the AVX2 wrapper, runs of 32 pixels, the rest of each row through the
// shared walk. The 8-bit ones are in filter_rows8u_avx2.cpp, compiled with other scheduling
// options on some targets (sources.cmake).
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

void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    vec::rows16sExact<Avx2>(window, w, kernel, exact, out, width);
}
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    vec::rows16sSplit<Avx2>(window, w, kernel, split, out, width);
}
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    vec::rows16sDouble<Avx2>(window, w, kernel, out, outStep, width, height);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
