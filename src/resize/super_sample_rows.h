// Row-accumulation kernels of the super-sampling resize. A destination pixel is the area-weighted
// mean of its footprint, xRecip source columns by yRecip source rows laid edge to edge from the
// region's top-left corner. One scratch row (rowSums) holds, per destination row, first the
// column sums over the footprint's rows (vertical pass), then in its front the footprint sums
// (horizontal pass); the output pass multiplies by area and rounds half up.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// Which reciprocals are whole numbers. Whole axes are summed in plain runs, fractional axes by
// the edge-weight walk; SuperWholeXY sums in integers, the other modes in single precision.
enum SuperSampleMode : int32_t {
    SuperWholeXY = 0,     // xRecip whole, yRecip whole
    SuperWholeX = 1,      // xRecip whole, yRecip fractional
    SuperWholeY = 2,      // xRecip fractional, yRecip whole
    SuperFractional = 3,  // both fractional
};

// 16u rows start wherever the byte steps put them, so their elements may sit at odd addresses:
// the 16u twins take untyped pointers and reach elements through the unaligned-safe accessors.
//
// src: top-left pixel of the source region; srcCols columns of each row are read, and rows
// 0 .. srcRows - 1 of the region. A footprint that reaches past column srcCols - 1 or row
// srcRows - 1 takes the nearest column or row of the region for its missing part, without
// reading it more than the work on the region needs. Steps are bytes, for 16u too. Writes exactly
// dstCols pixels of dstRows destination rows. Returns StatusOk, or StatusMemoryError (nothing
// written) when the scratch row cannot be allocated. Expects srcCols >= dstCols >= 1,
// srcRows >= 1, dstRows >= 1, xRecip > 1, yRecip > 1.
Status SuperSampleRows_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                          int32_t srcRows, int32_t dstCols, int32_t dstRows, double xRecip, double yRecip,
                          double area, SuperSampleMode mode);
Status SuperSampleRows_16u(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                           int32_t srcRows, int32_t dstCols, int32_t dstRows, double xRecip, double yRecip,
                           double area, SuperSampleMode mode);

// Adds rows consecutive source rows (srcStep bytes apart) column by column into sums[0 .. cols - 1],
// each pixel zero-extended, as unsigned 32-bit wrapping sums.
void AccumulateRows_8u(const uint8_t* src, int32_t srcStep, int32_t cols, int64_t rows, uint32_t* sums);
void AccumulateRows_16u(const void* src, int32_t srcStep, int32_t cols, int64_t rows, uint32_t* sums);

}  // namespace kelvor
