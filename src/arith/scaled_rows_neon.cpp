// The NEON versions of the Sfs region kernels (scaled_rows.h), for the kernel table: the
// templates of scaled_vectors.h over the NEON wrapper. Every 64-bit ARM processor runs them, so
// they need no instruction-set region.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstdint>

#include "arith/arith_kernel_table.h"
#include "arith/scaled_rows.h"
#include "arith/scaled_vectors.h"
#include "common/simd/simd_neon.h"
#include "kelvorfuncs.h"

namespace kelvor::neon {

void addRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::addRows16s<Neon>(a, aStep, b, bStep, d, dStep, roi, step);
}
void subRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::subRows16s<Neon>(a, aStep, b, bStep, d, dStep, roi, step);
}
void mulRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::mulRows16s<Neon>(a, aStep, b, bStep, d, dStep, roi, step);
}
void addConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::addConstRows16s<Neon>(value, srcDst, step, roi, scale);
}
void mulConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows16s<Neon>(value, srcDst, step, roi, scale);
}
void mulConstRows8u(uint8_t value, uint8_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows8u<Neon>(value, srcDst, step, roi, scale);
}

}  // namespace kelvor::neon
#endif
