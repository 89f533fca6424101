// The stats subsystem's kernel table: one pointer per row reduction, the baseline versions until
// the load hook installs the versions this processor allows (frame/isa_support.h). The
// histogram's linear and binary searches and its lookup table stay scalar: their per-pixel work
// is a data-dependent table update.
#pragma once

#include "common/kernel_table.h"
#include "frame/isa_support.h"
#include "stats/stats_rows.h"

namespace kelvor {

#define KELVOR_STATS_KERNELS(X)                                                                  \
    X(MinOfRowFn, minOfRow)                                                                      \
    X(MaxOfRowFn, maxOfRow)                                                                      \
    X(MinMaxOfRowFn, minMaxOfRow)                                                                \
    X(CountInSpan8uFn, countInSpan8u)                                                            \
    X(CountInSpan16sFn, countInSpan16s)

struct StatsKernels {
    KELVOR_STATS_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (16-byte SSE2 vectors on x86, the block loops of row_reduce.h
// elsewhere), AVX2 (x86 builds with the AVX2 versions) and NEON (64-bit ARM builds), one
// template per reduction (stats_vectors.h) instantiated for each.
namespace baseline {
KELVOR_STATS_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_STATS_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace neon {
KELVOR_STATS_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
StatsKernels statsKernelsFor(const IsaSupport& isa);

// Written once at load by installStatsKernels (frame/kernel_tables.h), read by every call.
extern StatsKernels statsKernels;

}  // namespace kelvor
