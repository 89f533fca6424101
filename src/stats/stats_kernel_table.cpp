/*
 * Fills the table of row reductions, first with constants, then with one whole set picked by
 * processor support.
 */
#include "stats/stats_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

// Constant initialisation makes the pointers callable even from static constructors that run
// before the install. Entries follow member order: minimum and maximum share one function type, so
// swapping them would still compile.
constinit StatsKernels statsKernels = {baseline::minOfRow, baseline::maxOfRow, baseline::minMaxOfRow,
                                       baseline::countInSpan8u, baseline::countInSpan16s};

StatsKernels statsKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2)
        return {avx2::minOfRow, avx2::maxOfRow, avx2::minMaxOfRow, avx2::countInSpan8u, avx2::countInSpan16s};
#endif
    (void)isa;
    return {baseline::minOfRow, baseline::maxOfRow, baseline::minMaxOfRow, baseline::countInSpan8u,
            baseline::countInSpan16s};
}

void installStatsKernels(const IsaSupport& isa) { statsKernels = statsKernelsFor(isa); }

}  // namespace kelvor
