// The block steps: the stages on one 64-entry block on the stack, and the choice between them
// and the version the kernel table holds (dct_blocks.h).
#include "jpeg/dct_blocks.h"

#include "jpeg/dct_kernels.h"
#include "jpeg/jpeg_kernel_table.h"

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

void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    jpegKernels.forwardBlock(src, srcStep, dst, fwdTable);
}
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    jpegKernels.inverseBlock(src, dst, dstStep, invTable);
}

}  // namespace kelvor
