// The Sfs region kernels under their unqualified names: the baseline version, or the AVX2 version
// where the loader found AVX2 (frame/isa_clones.h). One choice per call, none per row.
#include "arith/scaled_rows.h"

#include "frame/isa_clones.h"

namespace kelvor {
namespace {

// The pick functions have one signature per name in both versions, since only the version macro
// tells the two definitions apart. A parameter changed here must change in the AVX2 twin as well.
// Where KELVOR_ISA_CLONES_ACTIVE is 0, this set is the only one and every call lands in baseline.
KELVOR_ISA_BASELINE_VERSION void pickAdd(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                         int32_t ds, ImageSize roi, ScaleStep step) {
    // The namespace qualifier is essential: a plain addRows16s here would name kelvor::addRows16s,
    // which calls pickAdd again without end.
    baseline::addRows16s(a, as, b, bs, d, ds, roi, step);
}
// Operand order matters here, unlike in pickAdd and pickMul: b is subtracted from a, so the caller
// puts the minuend first.
KELVOR_ISA_BASELINE_VERSION void pickSub(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                         int32_t ds, ImageSize roi, ScaleStep step) {
    baseline::subRows16s(a, as, b, bs, d, ds, roi, step);
}
KELVOR_ISA_BASELINE_VERSION void pickMul(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                         int32_t ds, ImageSize roi, ScaleStep step) {
    baseline::mulRows16s(a, as, b, bs, d, ds, roi, step);
}
KELVOR_ISA_BASELINE_VERSION void pickAddConst(int16_t v, int16_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    baseline::addConstRows16s(v, d, ds, roi, step);
}
// The sign of v counts on the SignOnly path: v = -2 turns a pixel of 3 into -32768 and a pixel of
// -3 into 32767.
KELVOR_ISA_BASELINE_VERSION void pickMulConst(int16_t v, int16_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    baseline::mulConstRows16s(v, d, ds, roi, step);
}
// v must not be 0 on the SignOnly path, because the kernel looks only at the pixel there and would
// write 255 for every nonzero one; mulConst handles 0 earlier. ShiftUp also has a tighter limit
// than the 16-bit kernels: 255 * 2^7 = 32640 fits a signed 16-bit lane, 255 * 2^8 does not.
KELVOR_ISA_BASELINE_VERSION void pickMulConst8u(uint8_t v, uint8_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    baseline::mulConstRows8u(v, d, ds, roi, step);
}

#if KELVOR_ISA_CLONES_ACTIVE
// These versions refer to avx2 functions that are defined only under KELVOR_AVX2_BUILT, so that
// switch must be on wherever KELVOR_ISA_CLONES_ACTIVE is.
KELVOR_ISA_AVX2_VERSION void pickAdd(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                     int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::addRows16s(a, as, b, bs, d, ds, roi, step);
}
KELVOR_ISA_AVX2_VERSION void pickSub(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                     int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::subRows16s(a, as, b, bs, d, ds, roi, step);
}
KELVOR_ISA_AVX2_VERSION void pickMul(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d,
                                     int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::mulRows16s(a, as, b, bs, d, ds, roi, step);
}
KELVOR_ISA_AVX2_VERSION void pickAddConst(int16_t v, int16_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::addConstRows16s(v, d, ds, roi, step);
}
KELVOR_ISA_AVX2_VERSION void pickMulConst(int16_t v, int16_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::mulConstRows16s(v, d, ds, roi, step);
}
KELVOR_ISA_AVX2_VERSION void pickMulConst8u(uint8_t v, uint8_t* d, int32_t ds, ImageSize roi, ScaleStep step) {
    avx2::mulConstRows8u(v, d, ds, roi, step);
}
#endif

}  // namespace

void addRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    pickAdd(a, aStep, b, bStep, d, dStep, roi, step);
}
// With RoundShift and n = 1, a = 5 and b = 2 give 3 / 2 = 1.5, a tie that goes to 2; swapped
// operands give -2.
void subRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    pickSub(a, aStep, b, bStep, d, dStep, roi, step);
}
void mulRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    pickMul(a, aStep, b, bStep, d, dStep, roi, step);
}
void addConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    pickAddConst(value, srcDst, step, roi, scale);
}
void mulConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    pickMulConst(value, srcDst, step, roi, scale);
}
void mulConstRows8u(uint8_t value, uint8_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    pickMulConst8u(value, srcDst, step, roi, scale);
}

}  // namespace kelvor
