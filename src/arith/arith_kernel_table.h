// The arith subsystem's kernel table: one pointer per region or row kernel of the Sfs operations
// and the two divisions, the baseline versions until the load hook installs the versions this
// processor allows (frame/isa_support.h). Every version gives the same bytes for every input.
#pragma once

#include "arith/division.h"
#include "arith/scaled_rows.h"
#include "common/kernel_table.h"
#include "frame/isa_support.h"

namespace kelvor {

#define KELVOR_ARITH_KERNELS(X)                                                                  \
    X(ZipRows16s, addRows16s)                                                                    \
    X(ZipRows16s, subRows16s)                                                                    \
    X(ZipRows16s, mulRows16s)                                                                    \
    X(ConstRows16s, addConstRows16s)                                                             \
    X(ConstRows16s, mulConstRows16s)                                                             \
    X(ConstRows8u, mulConstRows8u)                                                               \
    X(Div32fRow, div32fRow)                                                                      \
    X(DivCRow, divC16sRow)                                                                       \
    X(DivCSaturateRow, divCSaturateRow)

struct ArithKernels {
    KELVOR_ARITH_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (SSE2 on x86, the same vectors in plain C++ elsewhere), AVX2 (x86
// builds with the AVX2 versions) and NEON (64-bit ARM), one template per kernel instantiated
// for each.
namespace baseline {
KELVOR_ARITH_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_ARITH_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace neon {
KELVOR_ARITH_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
ArithKernels arithKernelsFor(const IsaSupport& isa);

// Written once at load by installArithKernels (frame/kernel_tables.h), read by every call.
extern ArithKernels arithKernels;

}  // namespace kelvor
