// The load-time upgrade of every kernel table, right after the dispatch table is bound. It runs
// inside the load notification, which the operating system serialises before any caller can
// reach an export; afterwards the tables are only read.
#include "frame/kernel_tables.h"

namespace kelvor {

void installKernelVersions(const IsaSupport& isa) {
    installMemoryKernels(isa);
    installArithKernels(isa);
    installConvertKernels(isa);
    installStatsKernels(isa);
    installFilterKernels(isa);
    installResizeKernels(isa);
    installJpegKernels(isa);
}

}  // namespace kelvor
