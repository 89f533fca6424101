// The JPEG subsystem's kernel table: one pointer per block step, the baseline stages until the
// load hook installs the versions this processor allows (frame/isa_support.h).
#pragma once

#include "frame/isa_support.h"
#include "jpeg/dct_blocks.h"

namespace kelvor {

using ForwardBlockFn = void(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
using InverseBlockFn = void(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);

struct JpegKernels {
    ForwardBlockFn* forwardBlock;
    InverseBlockFn* inverseBlock;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
JpegKernels jpegKernelsFor(const IsaSupport& isa);

// Written once at load by installJpegKernels (frame/kernel_tables.h), read by every call.
extern JpegKernels jpegKernels;

}  // namespace kelvor
