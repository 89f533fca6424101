// The memory subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installMemoryKernels(const IsaSupport&) {}

}  // namespace kelvor
