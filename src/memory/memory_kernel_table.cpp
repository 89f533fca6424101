/*
 * Picks a complete set of row kernels from the processor's feature flags and copies it over a
 * global table that starts out on the baseline set.
 */
#include "memory/memory_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

// Constant-initialized, so even a call from another static initializer, before the install, finds
// valid pointers.
constinit MemoryKernels memoryKernels = {baseline::extractRow, baseline::extractRowStreaming, baseline::fillRun,
                                         baseline::fillLargeRun};

MemoryKernels memoryKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    // Must be tested before SSSE3, which processors with AVX2 also have.
    if (isa.avx2) return {avx2::extractRow, avx2::extractRowStreaming, avx2::fillRun, avx2::fillLargeRun};
#endif
#if KELVOR_X86
    if (isa.ssse3) return {ssse3::extractRow, ssse3::extractRowStreaming, baseline::fillRun, baseline::fillLargeRun};
#endif
    (void)isa;
    return {baseline::extractRow, baseline::extractRowStreaming, baseline::fillRun, baseline::fillLargeRun};
}

void installMemoryKernels(const IsaSupport& isa) { memoryKernels = memoryKernelsFor(isa); }

}  // namespace kelvor
