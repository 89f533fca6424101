// The super-sampling kernel table: the baseline 2 x 2 row pass, and the AVX2 one where allowed.
#include "resize/super/super_sample_kernel_table.h"

namespace kelvor {

constinit SuperSampleKernels superSampleKernels = {baseline::SuperHalvesRow_8u, baseline::SuperHalvesRow_16u};

SuperSampleKernels superSampleKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2) return {avx2::SuperHalvesRow_8u, avx2::SuperHalvesRow_16u};
#endif
    (void)isa;
    return {baseline::SuperHalvesRow_8u, baseline::SuperHalvesRow_16u};
}

void installSuperSampleKernels(const IsaSupport& isa) { superSampleKernels = superSampleKernelsFor(isa); }

}  // namespace kelvor
