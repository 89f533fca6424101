// The stages of the two 8x8 block steps. Each works on a 64-entry block of 16-bit values in
// natural order (index 8 * row + column; for coefficients 8 * v + u) that forwardStages and
// inverseStages keep on their stack, 32-byte aligned. Caller-owned blocks and tables (dst, src, the 16-bit tables) may
// sit at any address and are reached through the unaligned-safe accessors. The working block
// is never one of the caller's buffers, so it is declared __restrict: the compiler needs no
// overlap check against the caller's pointers to run a stage as vector code. Kernels: they
// check nothing; the stages return nothing, the two block steps StatusOk (jpeg_kernel_table.h).
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// The two block steps as their stages, in the order below, on a block of their own: the
// reference every version of the kernel table's steps (jpeg_kernel_table.h) is compared with,
// and the baseline of builds for processors other than x86.
Status forwardStages(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable);
Status inverseStages(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable);

// Forward step, in this order.
// block[8r + c] = src[r * srcStep + c] - 128.
void levelShiftBlock(const Nuqi8u* src, int32_t srcStep, int16_t* __restrict block);
// The 2-D forward DCT in place: rows, then columns.
void fdct8x8(int16_t* block);
// block[i] = block[i] * fwdTable[i] / 2^15, rounded half to even, saturated to 16 bits.
void quantizeBlock(const Nuqi16u* fwdTable, int16_t* __restrict block);
// The 64 coefficients into the caller's block.
void storeCoefficients(const int16_t* __restrict block, Nuqi16s* dst);

// Inverse step, in this order.
// block[i] = src[i] * invTable[i], both taken as signed 16-bit, saturated to 16 bits.
void dequantizeBlock(const Nuqi16s* src, const Nuqi16u* invTable, int16_t* __restrict block);
// The 2-D inverse DCT in place: columns, then rows.
void idct8x8(int16_t* block);
// dst[r * dstStep + c] = block[8r + c] + 128, clamped to 0..255.
void storeBlock(const int16_t* __restrict block, Nuqi8u* dst, int32_t dstStep);

}  // namespace kelvor
