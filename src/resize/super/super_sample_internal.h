// What the super-sampling folder shares: the saturating counts of the plan, the plan itself and
// its builder, the row-accumulation kernels with their 2 x 2 shortcut, and the driver the resize
// front end calls (for selector 8 with both factors below 1.0). Nothing here is public.
// The sampling and rounding rules are gathered in ../NOTES.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// ---- Saturating counts
// Saturating conversions of the super-sampling plan. Any positive factor is accepted, so a
// reciprocal can be as large as 1 / (smallest subnormal) = infinity: every double that becomes an
// integer goes through these helpers, which clamp in floating point before converting (a plain
// conversion of an out-of-range double is undefined behaviour).

// Whole-row and whole-column counts, for loops and positions. 2^61 is far beyond any region
// (regions are below 2^31 pixels a side), and the sum of two such counts still fits a signed
// 64-bit integer. The weight of a footprint's replicated part is taken from the exact double
// instead, so a saturated count never shrinks a footprint.
inline constexpr int64_t kMaxSuperCount = int64_t{1} << 61;

// A non-negative count from a double: NaN and negatives give 0, large values kMaxSuperCount.
// The conversion truncates a value below 2^61: on 32-bit x86 an x87 fistp/fisttp, which the
// compiler runs with its own truncating rounding control (or fisttp, which always truncates),
// exact whatever the caller's x87 control word.
inline int64_t superCount(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 0x1p61) return kMaxSuperCount;
    return static_cast<int64_t>(v);
}

// a + b for counts in [0, kMaxSuperCount]; the sum saturates at kMaxSuperCount.
inline int64_t addSuperCounts(int64_t a, int64_t b) {
    const int64_t s = a + b;
    return s < kMaxSuperCount ? s : kMaxSuperCount;
}

// ----
// Row-accumulation kernels of the super-sampling resize. A destination pixel is the area-weighted
// mean of its footprint, xRecip source columns by yRecip source rows laid edge to edge from the
// region's top-left corner. One scratch row (rowSums) holds, per destination row, first the
// column sums over the footprint's rows (vertical pass), then in its front the footprint sums
// (horizontal pass); the output pass multiplies by area and rounds half up.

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

// ---- The 2 x 2 shortcut (super_sample_rows.cpp), its rows in super_sample_vectors.h
// Means o = first .. n - 1 of one row, one at a time (the columns after the vector steps of every
// version of the rows): 8u elements, or 16u ones where `sixteen`.
void superHalvesTail(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t first,
                     ptrdiff_t n, bool sixteen);

// ---- The plan
// Planning of a super-sampling call: the trimmed region, the destination size it fills, the
// footprint size and the summation mode. Pure arithmetic on the call's arguments, no pixels.

struct SuperSamplePlan {
    int32_t roiWidth;      // region cut back to the image's right edge
    int32_t roiHeight;     // region cut back to the image's bottom edge
    int32_t dstCols;       // destination columns produced, 1 .. dstRoiSize.width
    int32_t dstRows;       // destination rows produced, 1 .. dstRoiSize.height
    double xRecip;         // footprint width in source columns
    double yRecip;         // footprint height in source rows
    double area;           // xFactor * yFactor: turns a footprint sum into a mean
    int32_t srcCols;       // columns of each region row the kernel reads, 1 .. roiWidth
    SuperSampleMode mode;  // which reciprocals are whole numbers
};

// Expects arguments that passed the driver's checks: region origin inside the image, positive
// sizes and factors.
SuperSamplePlan planSuperSampling(ImageSize srcSize, ImageRect srcRoi, ImageSize dstRoiSize, double xFactor,
                                  double yFactor);

// ---- The driver
// The super-sampling driver, reached from the resize front end for selector 8 with both
// factors below 1.0. It checks, trims, plans and calls the row-accumulation kernel.

Status ResizeSuperSampling_8u(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                              int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor);
Status ResizeSuperSampling_16u(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                               uint16_t* dst, int32_t dstStep, ImageSize dstRoiSize, double xFactor,
                               double yFactor);

}  // namespace kelvor
