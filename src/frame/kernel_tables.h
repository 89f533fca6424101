// The subsystems' kernel tables, upgraded together at load (kernel_install.cpp). Each table is a
// struct of function pointers in its subsystem (`<folder>/<folder>_kernel_table.h`), statically
// initialised to the baseline versions, so a program that links the object libraries without
// the load hook (the unit tests) runs the baseline until it installs something else.
#pragma once

#include "frame/isa_support.h"

namespace kelvor {

void installMemoryKernels(const IsaSupport& isa);
void installArithKernels(const IsaSupport& isa);
void installConvertKernels(const IsaSupport& isa);
void installStatsKernels(const IsaSupport& isa);
void installFilterKernels(const IsaSupport& isa);
void installResizeKernels(const IsaSupport& isa);
void installJpegKernels(const IsaSupport& isa);

}  // namespace kelvor
