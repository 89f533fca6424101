// The NEON versions of the division row kernels (division.h), for the kernel table: the
// templates of division_vectors.h over the NEON wrapper.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstdint>

#include "arith/arith_kernel_table.h"
#include "arith/division.h"
#include "arith/division_vectors.h"
#include "common/simd/simd_neon.h"
#include "kelvorfuncs.h"

namespace kelvor::neon {

Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    return vec::div32fRow<Neon>(divisor, dividend, dst, width);
}
void divC16sRow(const DivCPlan& plan, const int16_t* src, int16_t* dst, int32_t width) {
    vec::divC16sRow<Neon>(plan, src, dst, width);
}
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width) {
    vec::mapRow16s<Neon>(src, dst, width, vec::SaturateBySign<Neon>{value < 0});
}

}  // namespace kelvor::neon
#endif
