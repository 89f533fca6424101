// The AVX2 versions of the division row kernels (division.h), for the kernel table. As in
// scaled_rows_avx2.cpp, only the kernel templates are compiled inside the AVX2 region, and
// instantiated only with the AVX2 wrapper; every shared header comes before it.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/arith_kernel_table.h"
#include "arith/division.h"
#include "arith/scaled_rows.h"
#include "common/image_access.h"
#include "kelvorfuncs.h"

KELVOR_BEGIN_AVX2
#include "arith/division_vectors.h"
#include "common/simd/simd_avx2.h"

namespace kelvor::avx2 {

Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    return vec::div32fRow<Avx2>(divisor, dividend, dst, width);
}
void divC16sRow(const DivCPlan& plan, const int16_t* src, int16_t* dst, int32_t width) {
    vec::divC16sRow<Avx2>(plan, src, dst, width);
}
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width) {
    vec::mapRow16s<Avx2>(src, dst, width, vec::SaturateBySign<Avx2>{value < 0});
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
