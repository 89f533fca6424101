/*
 * Builds the table of 2 x 2 mean rows by starting from the baseline and letting supported
 * instruction sets replace entries.
 */
#include "resize/super/super_sample_kernel_table.h"

namespace kelvor {
namespace {

constexpr SuperSampleKernels kBaseline = {KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant-initialised, so code running before the install, even static constructors, finds
// baseline pointers here.
constinit SuperSampleKernels superSampleKernels = kBaseline;

SuperSampleKernels superSampleKernelsFor(const IsaSupport& isa) {
    SuperSampleKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

// A plain unsynchronised struct copy: finish it before other threads read the table.
void installSuperSampleKernels(const IsaSupport& isa) { superSampleKernels = superSampleKernelsFor(isa); }

}  // namespace kelvor
