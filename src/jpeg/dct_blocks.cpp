// The block steps: the stages on one 64-entry block on the stack, and the choice between them
// and the AVX2 version (dct_blocks.h).
#include "jpeg/dct_blocks.h"

#include "frame/isa_clones.h"
#include "jpeg/dct_kernels.h"

namespace kelvor {

namespace stages {

void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    alignas(32) int16_t block[64];
    levelShiftBlock(src, srcStep, block);
    fdct8x8(block);
    quantizeBlock(fwdTable, block);
    storeCoefficients(block, dst);
}

void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    alignas(32) int16_t block[64];
    dequantizeBlock(src, invTable, block);
    idct8x8(block);
    storeBlock(block, dst, dstStep);
}

}  // namespace stages

namespace {

KELVOR_ISA_BASELINE_VERSION void pickForward(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* t) {
    stages::forwardBlock(src, srcStep, dst, t);
}
KELVOR_ISA_BASELINE_VERSION void pickInverse(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* t) {
    stages::inverseBlock(src, dst, dstStep, t);
}
#if KELVOR_ISA_CLONES_ACTIVE
KELVOR_ISA_AVX2_VERSION void pickForward(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* t) {
    avx2::forwardBlock(src, srcStep, dst, t);
}
KELVOR_ISA_AVX2_VERSION void pickInverse(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* t) {
    avx2::inverseBlock(src, dst, dstStep, t);
}
#endif

}  // namespace

void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    pickForward(src, srcStep, dst, fwdTable);
}
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    pickInverse(src, dst, dstStep, invTable);
}

}  // namespace kelvor
