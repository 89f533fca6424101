/*
 * Starts from the baseline row reductions, overlays those the processor supports, and installs the
 * result whole.
 */
#include "stats/stats_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr StatsKernels kBaseline = {KELVOR_STATS_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant-initialised, so calls from static constructors before the install already find baseline
// pointers.
constinit StatsKernels statsKernels = kBaseline;

StatsKernels statsKernelsFor(const IsaSupport& isa) {
    StatsKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_STATS_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_STATS_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

// The assignment is not atomic, so no other thread may be using the table meanwhile.
void installStatsKernels(const IsaSupport& isa) { statsKernels = statsKernelsFor(isa); }

}  // namespace kelvor
