// The arith subsystem's kernel table: one pointer per region or row kernel of the Sfs operations
// and the two divisions, the baseline versions until the load hook installs the versions this
// processor allows (frame/isa_support.h). Every version gives the same bytes for every input.
#pragma once

#include "arith/division.h"
#include "arith/scaled_rows.h"
#include "frame/isa_support.h"

namespace kelvor {

struct ArithKernels {
    ZipRows16s* addRows16s;
    ZipRows16s* subRows16s;
    ZipRows16s* mulRows16s;
    ConstRows16s* addConstRows16s;
    ConstRows16s* mulConstRows16s;
    ConstRows8u* mulConstRows8u;
    Div32fRow* div32fRow;
    DivCRow* divC16sRow;
    DivCSaturateRow* divCSaturateRow;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
ArithKernels arithKernelsFor(const IsaSupport& isa);

// Written once at load by installArithKernels (frame/kernel_tables.h), read by every call.
extern ArithKernels arithKernels;

}  // namespace kelvor
