// The baseline versions of the Sfs region kernels (scaled_rows.h).
#include "arith/arith_kernel_table.h"
#include "arith/scaled_rows.h"

#include "common/simd/baseline_vectors.h"
#include "arith/scaled_vectors.h"

namespace kelvor::baseline {

// Each function here only binds its vec template to BaselineVectors; the signatures must match the
// kernel types that scaled_arith.cpp calls through the table.
void addRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::addRows16s<BaselineVectors>(a, aStep, b, bStep, d, dStep, roi, step);
}
// Operand order matters: d is a - b, so the Sub exports pass their first-named source as b.
void subRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::subRows16s<BaselineVectors>(a, aStep, b, bStep, d, dStep, roi, step);
}
// Products reach 2^30, so step.n may be 30: -32768 * -32768 then gives 1.
void mulRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    vec::mulRows16s<BaselineVectors>(a, aStep, b, bStep, d, dStep, roi, step);
}
void addConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::addConstRows16s<BaselineVectors>(value, srcDst, step, roi, scale);
}
void mulConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows16s<BaselineVectors>(value, srcDst, step, roi, scale);
}
// ShiftUp arrives with n at most 7, since MulC_8u's sign bound is 8: 255 * 2^7 = 32640 still fits
// a signed 16-bit lane.
void mulConstRows8u(uint8_t value, uint8_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    vec::mulConstRows8u<BaselineVectors>(value, srcDst, step, roi, scale);
}

}  // namespace kelvor::baseline
