// The filter subsystem's kernel table (frame/kernel_tables.h).
#include "filter/filter_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr FilterKernels kBaseline = {KELVOR_FILTER_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

constinit FilterKernels filterKernels = kBaseline;

FilterKernels filterKernelsFor(const IsaSupport& isa) {
    FilterKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_FILTER_KERNELS(KELVOR_TAKE_AVX2) }
    // The fused multiply-adds of the double sums round as the separate operations do
    // (filter_rows_avx2fma.cpp proves each product exact). The version is AVX2 code as well: the
    // FMA flag alone does not let it run.
    if (isa.avx2 && isa.fma) KELVOR_TAKE(k, avx2fma, rows16sDouble);
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_FILTER_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

void installFilterKernels(const IsaSupport& isa) { filterKernels = filterKernelsFor(isa); }

}  // namespace kelvor
