// The baseline rows of 2 x 2 means (super_sample_vectors.h over the baseline vectors: SSE2 on
// x86, the same operations in plain C++ elsewhere), and the scalar tail every version of them
// ends with.
#include "resize/super/super_sample_internal.h"

#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "common/simd/baseline_vectors.h"
#include "resize/super/super_sample_kernel_table.h"
#include "resize/super/super_sample_vectors.h"

namespace kelvor {

void superHalvesTail(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t first,
                     ptrdiff_t n, bool sixteen) {
    for (ptrdiff_t o = first; o < n; ++o) {
        if (sixteen) {
            const uint32_t sum = uint32_t{loadElem<uint16_t>(r0, 2 * o)} + loadElem<uint16_t>(r0, 2 * o + 1) +
                                 loadElem<uint16_t>(r1, 2 * o) + loadElem<uint16_t>(r1, 2 * o + 1);
            storeElem<uint16_t>(out, o, static_cast<uint16_t>((sum + 2) >> 2));
        } else {
            const uint32_t sum = uint32_t{r0[2 * o]} + r0[2 * o + 1] + r1[2 * o] + r1[2 * o + 1];
            out[o] = static_cast<uint8_t>((sum + 2) >> 2);
        }
    }
}

namespace baseline {

void halvesRow8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow8u<BaselineVectors>(r0, r1, out, n);
}
void halvesRow16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    vec::halvesRow16u<BaselineVectors>(r0, r1, out, n);
}

}  // namespace baseline
}  // namespace kelvor
