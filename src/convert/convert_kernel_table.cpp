// The convert subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installConvertKernels(const IsaSupport&) {}

}  // namespace kelvor
