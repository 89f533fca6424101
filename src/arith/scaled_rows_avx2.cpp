// The AVX2 versions of the Sfs region kernels (scaled_rows.h), for the kernel table.
//
// The kernel templates are compiled for AVX2 by the region around their headers, and
// instantiated here only with the AVX2 wrapper, whose type no baseline code uses. Every other
// header comes first, outside the region: inline functions from shared headers (the standard
// library's, image_access.h) must keep their baseline code, since the linker keeps one copy of
// each for the whole library (common/kernel_versions.h).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/arith_kernel_table.h"
#include "arith/scaled_rows.h"
#include "common/image_access.h"
#include "kelvorfuncs.h"

KELVOR_BEGIN_AVX2
#include "arith/scaled_vectors.h"
#include "common/simd/simd_avx2.h"

namespace kelvor::avx2 {

void addRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::addRows16s<Avx2>(a, aStep, b, bStep, d, dStep, roi, step);
}
void subRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::subRows16s<Avx2>(a, aStep, b, bStep, d, dStep, roi, step);
}
void mulRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::mulRows16s<Avx2>(a, aStep, b, bStep, d, dStep, roi, step);
}
void addConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::addConstRows16s<Avx2>(value, srcDst, step, roi, scale);
}
void mulConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows16s<Avx2>(value, srcDst, step, roi, scale);
}
void mulConstRows8u(uint8_t value, uint8_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows8u<Avx2>(value, srcDst, step, roi, scale);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
