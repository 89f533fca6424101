// The resize subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installResizeKernels(const IsaSupport&) {}

}  // namespace kelvor
