// The stats subsystem's kernel table: one pointer per row reduction, the baseline versions until
// the load hook installs the versions this processor allows (frame/isa_support.h). The
// histogram's linear and binary searches and its lookup table stay scalar: their per-pixel work
// is a data-dependent table update.
#pragma once

#include "frame/isa_support.h"
#include "stats/stats_rows.h"

namespace kelvor {

struct StatsKernels {
    MinOfRowFn* minOfRow;
    MaxOfRowFn* maxOfRow;
    MinMaxOfRowFn* minMaxOfRow;
    CountInSpan8uFn* countInSpan8u;
    CountInSpan16sFn* countInSpan16s;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
StatsKernels statsKernelsFor(const IsaSupport& isa);

// Written once at load by installStatsKernels (frame/kernel_tables.h), read by every call.
extern StatsKernels statsKernels;

}  // namespace kelvor
