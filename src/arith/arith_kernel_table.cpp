/*
 * Builds the kernel table from the baseline entries, then replaces them with AVX2 or NEON ones
 * where both the build and `isa` allow it.
 */
#include "arith/arith_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr ArithKernels kBaseline = {KELVOR_ARITH_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant-initialized, so a call made before installArithKernels runs already finds valid
// baseline pointers.
constinit ArithKernels arithKernels = kBaseline;

ArithKernels arithKernelsFor(const IsaSupport& isa) {
    ArithKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_ARITH_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_ARITH_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

void installArithKernels(const IsaSupport& isa) { arithKernels = arithKernelsFor(isa); }

}  // namespace kelvor
