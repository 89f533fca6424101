// The memory subsystem's kernel table: one pointer per row kernel of the channel extraction and
// the fill, the baseline versions until the load hook installs the versions this processor
// allows (frame/isa_support.h). The region copy has no entry: its rows are memcpy calls, and the
// C library picks its own version (streaming stores included) for this processor.
#pragma once

#include "frame/isa_support.h"
#include "memory/movement_rows.h"

namespace kelvor {

struct MemoryKernels {
    ExtractRowFn* extractRow;           // cached stores
    ExtractRowFn* extractRowStreaming;  // regions of kStreamingBytes and more
    FillRunFn* fillRun;                 // cached stores
    FillRunFn* fillLargeRun;            // gapless regions of kStreamingBytes and more
};

// The versions `isa` allows, best first (pure: tests call it for every column).
MemoryKernels memoryKernelsFor(const IsaSupport& isa);

// Written once at load by installMemoryKernels (frame/kernel_tables.h), read by every call.
extern MemoryKernels memoryKernels;

}  // namespace kelvor
