// The stats subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installStatsKernels(const IsaSupport&) {}

}  // namespace kelvor
