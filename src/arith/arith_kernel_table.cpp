// The arith subsystem's kernel table (frame/kernel_tables.h).
#include "frame/kernel_tables.h"

namespace kelvor {

void installArithKernels(const IsaSupport&) {}

}  // namespace kelvor
