#include "jpeg/jpeg_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

constinit JpegKernels jpegKernels = {stages::forwardBlock, stages::inverseBlock};

JpegKernels jpegKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2) return {avx2::forwardBlock, avx2::inverseBlock};
#endif
    (void)isa;
    return {stages::forwardBlock, stages::inverseBlock};
}

void installJpegKernels(const IsaSupport& isa) { jpegKernels = jpegKernelsFor(isa); }

}  // namespace kelvor
