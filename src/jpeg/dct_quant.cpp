// The two 8x8 block exports: checks in their documented order (the null checks and the step
// check interleave), then a jump to the block step of the kernel table (jpeg_kernel_table.h),
// whose StatusOk is the export's. No heap.
#include "frame/generic_ops.h"
#include "jpeg/jpeg_kernel_table.h"

namespace generic {

Status DCTQuantFwd8x8LS_JPEG_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst,
                                       const Nuqi16u* fwdTable) {
    if (!src)                 return StatusNullPointerError;
    if (srcStep < 1)          return StatusStepError;
    if (!dst || !fwdTable)    return StatusNullPointerError;
    return kelvor::jpegKernels.forwardBlock(src, srcStep, dst, fwdTable);
}

Status DCTQuantInv8x8LS_JPEG_16s8u_C1R(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep,
                                       const Nuqi16u* invTable) {
    if (!src || !dst)         return StatusNullPointerError;
    if (dstStep < 1)          return StatusStepError;
    if (!invTable)            return StatusNullPointerError;
    return kelvor::jpegKernels.inverseBlock(src, dst, dstStep, invTable);
}

}  // namespace generic
