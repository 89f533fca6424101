#include "jpeg/jpeg_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

namespace {

// The baseline: the SSE2 versions on x86, the stages elsewhere.
#if KELVOR_X86
constexpr JpegKernels kBaseline = {sse2::forwardBlock, sse2::inverseBlock};
#else
constexpr JpegKernels kBaseline = {stages::forwardBlock, stages::inverseBlock};
#endif

}  // namespace

constinit JpegKernels jpegKernels = kBaseline;

JpegKernels jpegKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2) return {avx2::forwardBlock, avx2::inverseBlock};
#endif
    (void)isa;
    return kBaseline;
}

void installJpegKernels(const IsaSupport& isa) { jpegKernels = jpegKernelsFor(isa); }

}  // namespace kelvor
