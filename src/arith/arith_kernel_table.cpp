/*
 * Chooses the division and scaled-arithmetic row kernels by processor support and keeps the choice
 * in one global table that callers read their function pointers from.
 */
#include "arith/arith_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

// The baseline column: SSE2 on x86, the same operations in plain C++ elsewhere.
constexpr ArithKernels kBaselineKernels = {
    baseline::addRows16s,      baseline::subRows16s, baseline::mulRows16s,
    baseline::addConstRows16s, baseline::mulConstRows16s, baseline::mulConstRows8u,
    baseline::div32fRow,       baseline::divC16sRow, baseline::divCSaturateRow};

}  // namespace

// Constant initialization makes the baseline pointers callable even from code that runs before the
// load hook.
constinit ArithKernels arithKernels = kBaselineKernels;

ArithKernels arithKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2)
        return {avx2::addRows16s,      avx2::subRows16s,      avx2::mulRows16s,
                avx2::addConstRows16s, avx2::mulConstRows16s, avx2::mulConstRows8u,
                avx2::div32fRow,       avx2::divC16sRow,      avx2::divCSaturateRow};
#endif
    (void)isa;
    return kBaselineKernels;
}

// A plain, unsynchronized struct assignment, so it must finish before another thread reads the
// table.
void installArithKernels(const IsaSupport& isa) { arithKernels = arithKernelsFor(isa); }

}  // namespace kelvor
