// The filter subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installFilterKernels(const IsaSupport&) {}

}  // namespace kelvor
