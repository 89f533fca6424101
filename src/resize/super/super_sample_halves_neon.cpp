// The NEON rows of 2 x 2 means (super_sample_vectors.h), for the kernel table.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>

#include "common/simd/simd_neon.h"
#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"
#include "resize/super/super_sample_vectors.h"

namespace kelvor::neon {

void halvesRow8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow8u<Neon>(r0, r1, out, n);
}
void halvesRow16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow16u<Neon>(r0, r1, out, n);
}

}  // namespace kelvor::neon
#endif
