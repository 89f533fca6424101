// The filter subsystem's kernel table (frame/kernel_tables.h).
#include "filter/filter_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

constinit FilterKernels filterKernels = {baseline::rows8uOne,        baseline::rows8uShift,
                                         baseline::rows8uReciprocal, baseline::rows16sExact,
                                         baseline::rows16sSplit,     baseline::rows16sDouble};

FilterKernels filterKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2) {
        // The fused multiply-adds of the double sums round as the separate operations do
        // (filter_rows_avx2fma.cpp proves each product exact).
        return {avx2::rows8uOne,        avx2::rows8uShift,
                avx2::rows8uReciprocal, avx2::rows16sExact,
                avx2::rows16sSplit,     isa.fma ? avx2fma::rows16sDouble : avx2::rows16sDouble};
    }
#endif
    (void)isa;
    return {baseline::rows8uOne,    baseline::rows8uShift,  baseline::rows8uReciprocal,
            baseline::rows16sExact, baseline::rows16sSplit, baseline::rows16sDouble};
}

void installFilterKernels(const IsaSupport& isa) { filterKernels = filterKernelsFor(isa); }

}  // namespace kelvor
