// The AVX2 rows of 2 x 2 means (super_sample_vectors.h), for the kernel table. Every other
// header comes first, outside the region (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>

#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "resize/super/super_sample_vectors.h"

namespace kelvor::avx2 {

void halvesRow8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow8u<Avx2>(r0, r1, out, n);
}
void halvesRow16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow16u<Avx2>(r0, r1, out, n);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
