/*
 * Builds the kernel table by starting from the baseline and letting each allowed instruction set
 * replace entries, later ones winning.
 */
#include "memory/memory_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr MemoryKernels kBaseline = {KELVOR_MEMORY_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant initialisation lets even static constructors that run before the install call the
// baseline kernels.
constinit MemoryKernels memoryKernels = kBaseline;

MemoryKernels memoryKernelsFor(const IsaSupport& isa) {
    MemoryKernels k = kBaseline;
#if KELVOR_X86
    // The fills have no SSSE3 version and keep their baseline entries here.
    if (isa.ssse3) {
        KELVOR_TAKE(k, ssse3, extractRow);
        KELVOR_TAKE(k, ssse3, extractRowStreaming);
    }
#endif
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_MEMORY_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_MEMORY_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

void installMemoryKernels(const IsaSupport& isa) { memoryKernels = memoryKernelsFor(isa); }

}  // namespace kelvor
