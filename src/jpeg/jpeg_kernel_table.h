// The JPEG subsystem's kernel table: one pointer per block step, the baseline versions (the SSE2
// steps of dct_sse2.cpp on x86, the stages of dct_kernels.h elsewhere) until the load hook
// installs the versions this processor allows (frame/isa_support.h). Every version gives the
// same 64 results as the stages for every input. Kernels: they check nothing, and return
// StatusOk, the export's own status, so that the export ends in a jump to the step rather than
// in a call that makes the block's arguments a second time (on 32-bit x86 four more stores).
// A JPEG codec calls a step once per block.
#pragma once

#include <cstdint>

#include "common/kernel_table.h"
#include "frame/isa_support.h"
#include "kelvorfuncs.h"

namespace kelvor {

// Level shift, forward DCT and quantization of the 8x8 samples at src into dst.
using ForwardBlockFn = Status(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
// Dequantization, inverse DCT, level shift and clamping of the 64 coefficients into dst.
using InverseBlockFn = Status(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);

#define KELVOR_JPEG_KERNELS(X)                                                                   \
    X(ForwardBlockFn, forwardBlock)                                                              \
    X(InverseBlockFn, inverseBlock)

struct JpegKernels {
    KELVOR_JPEG_KERNELS(KELVOR_KERNEL_FIELD)
};

// The versions: the baseline and AVX2 (x86 builds with the AVX2 versions). The two x86 versions
// are written per instruction set: their algorithms differ (dct_sse2.cpp, dct_avx2.cpp).
namespace baseline {
KELVOR_JPEG_KERNELS(KELVOR_KERNEL_DECLARE)
}
namespace avx2 {
KELVOR_JPEG_KERNELS(KELVOR_KERNEL_DECLARE)
}

// The versions `isa` allows, best first (pure: tests call it for every column).
JpegKernels jpegKernelsFor(const IsaSupport& isa);

// Written once at load by installJpegKernels (frame/kernel_tables.h), read by every call.
extern JpegKernels jpegKernels;

}  // namespace kelvor
