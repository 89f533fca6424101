/*
 * Builds the table by value from the baseline entries, overlaid with AVX2 ones where built and
 * supported, then assigns it whole.
 */
#include "jpeg/jpeg_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr JpegKernels kBaseline = {KELVOR_JPEG_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant-initialized, so even static constructors running before the install find the baseline
// pointers.
constinit JpegKernels jpegKernels = kBaseline;

JpegKernels jpegKernelsFor(const IsaSupport& isa) {
    JpegKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_JPEG_KERNELS(KELVOR_TAKE_AVX2) }
#endif
    (void)isa;
    return k;
}

void installJpegKernels(const IsaSupport& isa) { jpegKernels = jpegKernelsFor(isa); }

}  // namespace kelvor
