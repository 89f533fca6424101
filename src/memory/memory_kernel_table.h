// The memory subsystem's kernel table: one pointer per row kernel of the channel extraction and
// the fill, the baseline versions until the load hook installs the versions this processor
// allows (frame/isa_support.h). The region copy has no entry: its rows are memcpy calls, and the
// C library picks its own version (streaming stores included) for this processor.
#pragma once

#include "common/kernel_table.h"
#include "frame/isa_support.h"
#include "memory/movement_rows.h"

namespace kelvor {

// extractRow and fillRun store through the caches; extractRowStreaming serves regions of
// kStreamingBytes and more, fillLargeRun gapless regions of kStreamingBytes and more.
#define KELVOR_MEMORY_KERNELS(X)                                                                 \
    X(ExtractRowFn, extractRow)                                                                  \
    X(ExtractRowFn, extractRowStreaming)                                                         \
    X(FillRunFn, fillRun)                                                                        \
    X(FillRunFn, fillLargeRun)

struct MemoryKernels {
    KELVOR_MEMORY_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline (SSE2 on x86, plain C++ elsewhere), SSSE3 (the extraction by byte
// shuffles; x86 builds), AVX2 (x86 builds with the AVX2 versions) and NEON (64-bit ARM builds).
// The vector kernels are templates (movement_vectors.h) instantiated for each.
namespace baseline {
KELVOR_MEMORY_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace ssse3 {
ExtractRowFn extractRow;
ExtractRowFn extractRowStreaming;
}  // namespace ssse3
namespace avx2 {
KELVOR_MEMORY_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace neon {
KELVOR_MEMORY_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
MemoryKernels memoryKernelsFor(const IsaSupport& isa);

// Written once at load by installMemoryKernels (frame/kernel_tables.h), read by every call.
extern MemoryKernels memoryKernels;

}  // namespace kelvor
