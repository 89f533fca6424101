// The two block steps after their argument checks: the stages of dct_kernels.h in their order,
// or the version the kernel table chose for this processor (jpeg_kernel_table.h), which gives
// the same 64 results for every input. Kernels: they check nothing.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// Level shift, forward DCT and quantization of the 8x8 samples at src into dst.
void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
// Dequantization, inverse DCT, level shift and clamping of the 64 coefficients into dst.
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);

namespace stages {
void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);
}  // namespace stages

namespace sse2 {  // x86 builds only
void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);
}  // namespace sse2

namespace avx2 {
void forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
void inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);
}  // namespace avx2

}  // namespace kelvor
