// What the general engine's folder shares: the mapping of destination positions onto the
// source, the table builders (resize_plan.cpp), the pixel traits of the 8u/16u twins, the
// blocked row loop, and the engine entry (../resize.cpp) the resize front end calls for every
// call that is not a super-sampling shrink.
// The kernels' own declarations are in resize_nearest.h, resize_linear.h, resize_cubic.h and
// resize_lanes.h (included here); the sampling and rounding rules are gathered in ../NOTES.md.
// Nothing here is public.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/image_access.h"
#include "kelvorfuncs.h"
#include "memory/aligned_alloc.h"
#include "resize/general/resize_cubic.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_nearest.h"

namespace kelvor {

// ---- Mapping of destination positions onto source coordinates
// How the general engine maps destination columns and rows onto source coordinates: the number
// of columns (rows) it produces, the source step between them, the coordinate of the first one,
// and the integer part of a coordinate. One axis at a time; x and y are planned independently.

enum class ResizeMethod { Nearest, Linear, Cubic };

// Coordinates are running sums of a step that is rarely exact (1/3, 9/14, ...). A coordinate
// this close below a whole number counts as that number, both when it sizes the destination
// and when it picks a source index. 1e-7 here is the double nearest 10^-7.
inline constexpr double kCoordinateSlack = 1e-7;

struct AxisPlan {
    int32_t count;  // destination columns (rows) produced, 1 .. destination region length
    double scale;   // source coordinate step from one destination column (row) to the next
    double start;   // source coordinate of destination column (row) 0
};

// P = roiLength * factor destination positions, truncated after the slack is added, at least 1
// and at most the destination region's length. The truncation stays in double and saturates,
// so a factor whose P passes 2^31 (or is infinite) simply fills the destination region.
int32_t destinationCount(int32_t roiLength, double factor, int32_t dstLength);

// Scale and start of one axis (factor > 0). Linear and cubic align the corners: position 0 maps
// to source 0 and position P - 1 to source roiLength - 1. Nearest does the same shifted by half
// a pixel (so the copied pixel is the corner-aligned coordinate rounded half up), except when
// the factor or its reciprocal is a whole number: then pixels are plainly replicated (step 1/F)
// or decimated (step 1/F = R) from coordinate 0.
AxisPlan planAxis(ResizeMethod method, int32_t roiLength, double factor, int32_t dstLength);

// trunc(c + slack), clamped to 0 .. hi. The clamp is done in double before the conversion, so any
// coordinate converts safely. It also mends the two cases where a mapped index would otherwise
// pass the end: a whole factor above 10^7, whose last coordinate roiLength - 1/F is lifted to
// roiLength by the slack, and a count trunc(P + slack) just above P, whose last position lands
// a little past the last source pixel. Where the index is in range the clamp changes nothing.
// Inline: the table builders call it once per destination column.
inline int32_t integerPart(double c, int32_t hi) {
    double v = c + kCoordinateSlack;
    if (!(v > 0.0)) v = 0.0;  // also catches NaN
    if (v > double(hi)) v = double(hi);
    return static_cast<int32_t>(v);  // truncation toward zero; v is in 0 .. hi
}

// ---- Index, weight and fraction tables
// Builders of the index, weight and fraction tables of the general engine: one entry per
// destination column or row, from the running-sum coordinates of an AxisPlan. No pixels are
// touched here; all floating-point work of the nearest and linear methods happens in these tables.
//
// Row tables hold row indices counted from the region's first row (the kernels multiply them by
// the element step in ptrdiff_t), column tables hold element indices from the region's first column.

// One whole linear weight: weights are 14-bit fixed point.
inline constexpr int32_t kLinearWhole = 16384;

// The forms of the vector 8u linear blends, (U + 32 + floor(wy D / 2^14)) >> 6 with D = L - U
// (resize_passes.h shows why each gives the scalar blend's bytes): the lower row alone at
// wy = 16384; the high multiply of D by 4 wy below 8192; of U - L by 4 (16384 - wy), from the
// lower row, above 8192; of 2D by 2 wy at 8192, where neither weight times 4 fits 16 bits. The
// passes take the form of a row from withPairBlend (resize_passes.h).
enum class PairBlend { Exchange, Quarter, Mirrored, Doubled };

// Nearest: index of the copied pixel, trunc(c + slack), kept within 0 .. roiLength - 1.
void fillNearestTable(const AxisPlan& plan, int32_t roiLength, int32_t* indices);

// Linear: the first of the two blended pixels, and the weight of the second one (0 .. 16384).
// `last` is the image's last row (column) counted from the region's first one; the sample on it
// blends last - 1 and last with all weight on last. When the region starts on it (last = 0) the
// first index is -1: the pixel before the region, with weight 0.
struct LinearTap {
    int32_t index;
    int32_t weight;
};
LinearTap linearTap(double c, int32_t last);

// Rows: index and weight of the lower row per destination row.
void fillLinearRows(const AxisPlan& plan, int32_t last, int32_t* indices, int16_t* weights);
// Columns: index and the pair (16384 - w, w) per destination column, in weightPairs[2j], [2j + 1].
void fillLinearCols(const AxisPlan& plan, int32_t last, int32_t* indices, int16_t* weightPairs);

// Cubic: the centre pixel of the four used (index - 1 .. index + 2) and the sample position t
// measured from it, rounded to float. Near the image border the four are shifted inward, so t
// lies in [-1, 0) on the first image pixel, in [1, 2) on the second-to-last and is 2.0 on the last.
// `roiOrigin` is the region's first row (column) in the image, imageLength >= 4.
void fillCubicTable(const AxisPlan& plan, int32_t roiOrigin, int32_t imageLength, int32_t* indices,
                    float* fractions);

// ----
// What the 8u and 16u twins of the resize kernels differ in: the sample range and the
// fixed-point scales of the linear passes, and how a byte step becomes an element step.

template <typename T> struct ResizePixel;

// Linear weights are 14-bit (16384 = one whole weight). 8u rows keep 6 fraction bits between the
// passes: sample * 16384 >> 8 = sample * 64, so a row value is at most 255 * 64 = 16320 and the
// blend's 14-bit weight brings it to 20 fraction bits, rounded off at the end.
template <> struct ResizePixel<uint8_t> {
    static constexpr int32_t kMax = 255;
    static constexpr int32_t kRowShift = 8;
    static constexpr int32_t kRowRound = 1 << (kRowShift - 1);      // 128
    static constexpr int32_t kBlendShift = 20;
    static constexpr int32_t kBlendRound = 1 << (kBlendShift - 1);  // 524288
};

// 16u rows are whole samples after either pass: each pass divides its 14-bit weight out again.
// Largest sum: 65535 * 16384 + 8192 < 2^30.
template <> struct ResizePixel<uint16_t> {
    static constexpr int32_t kMax = 65535;
    static constexpr int32_t kRowShift = 14;
    static constexpr int32_t kRowRound = 1 << (kRowShift - 1);      // 8192
    static constexpr int32_t kBlendShift = 14;
    static constexpr int32_t kBlendRound = 1 << (kBlendShift - 1);  // 8192
};

// The kernels move between rows in whole elements. A 16u byte step loses its odd byte (201
// bytes step by 100 elements); a step of 1 byte becomes 0, so every row is the first row.
template <typename T> inline int32_t elementStep(int32_t byteStep) {
    return byteStep / int32_t(sizeof(T));
}

// Row `row` (counted from `origin`, may be -1) of an image whose rows are `elemStep` elements
// apart. The index is widened before it is multiplied, so rows may lie more than 2 GiB apart.
template <typename T> inline T* elementRow(T* origin, int32_t row, int32_t elemStep) {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(origin) + ptrdiff_t{row} * elemStep * ptrdiff_t(sizeof(T)));
}

// ----
// Row loops in fixed-size blocks. Each block of results is computed into a local array of a
// compile-time length and then copied out, so the compiler vectorises the per-block loop
// without run-time alias or trip-count checks (which it does not emit at -O2). The last, partial
// block runs the same rule one element at a time: every rule here is exact integer arithmetic
// or element-wise IEEE operations, so both paths give the same bits.

// Results per block: a multiple of every vector width, and at most 256 bytes of local array.
inline constexpr ptrdiff_t kResizeBlock = 64;

// out[k] = rule(k) for k = 0 .. n - 1; out may sit at any address (odd 16u rows included).
template <typename D, typename Rule> inline void blockedRow(D* out, ptrdiff_t n, Rule rule) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    D block[kResizeBlock];
    ptrdiff_t k = 0;
    for (; n - k >= kResizeBlock; k += kResizeBlock) {
        for (ptrdiff_t m = 0; m < kResizeBlock; ++m) block[m] = rule(k + m);
        std::memcpy(bytes + k * ptrdiff_t(sizeof(D)), block, sizeof block);
    }
    for (; k < n; ++k) storeElem<D>(out, k, rule(k));
}

// ---- The plan of one call
// Everything the engine works out from a call's arguments before it touches memory: pure
// arithmetic, built by planGeneral for arguments that passed the engine's checks.
struct GeneralPlan {
    ResizeMethod method;  // the method run (nearest below 2 image pixels, linear for cubic below 4)
    AxisPlan x;           // destination columns: count, source step, first source coordinate
    AxisPlan y;           // destination rows
    int32_t roiWidth;     // the source region cut back to the image's right and bottom edges
    int32_t roiHeight;
    int32_t roiX;         // the region's first column and row in the image
    int32_t roiY;
    int32_t lastCol;      // the image's last column and row, counted from the region's first
    int32_t lastRow;
    int32_t imageWidth;
    int32_t imageHeight;
};

// The method for the whole image, the trimmed region and both axis plans.
GeneralPlan planGeneral(ImageSize srcSize, ImageRect srcRoi, ImageSize dstRoiSize, double xFactor, double yFactor,
                        Interpolation interpolation);

// The column table of a call is one scratch block: the scalar entries the kernels index by
// destination column, then, where the row passes take lane plans, what those need behind them
// (for linear 8u the doubled right weights, for cubic the factors s, q, r), then the lane plan.
// Every part behind the scalar entries starts on a 32-byte boundary.
struct ColumnBlock {
    int64_t bytes;          // the whole block
    bool lanes;             // the block carries a lane plan (and the extras)
    int64_t extraOffset;    // the first extra array (right weights, or s)
    int64_t extraStride;    // bytes from one extra array to the next (cubic s, q, r)
    int64_t lanePlanOffset; // the lane plan's storage
};

// Where the row passes take lane plans, up to this many columns: the extra bytes stay far below
// the allocator's limit, so a wide destination never fails an allocation that the scalar tables
// alone would get; wider ones run the scalar passes.
inline constexpr int32_t kVectorColumnLimit = 1 << 24;

// Layouts for dstCols destination columns of elementBytes-byte samples. lanePlans says whether
// the call's row passes take lane plans (the engine's choice from the kernel table, in
// ../resize.cpp); a layout without lanes is just the scalar entries. Nearest makes room for its
// half-lane layout, which has more groups.
ColumnBlock planNearestColumns(int32_t dstCols, int32_t elementBytes, bool lanePlans);
ColumnBlock planLinearColumns(int32_t dstCols, int32_t elementBytes, bool lanePlans);
ColumnBlock planCubicColumns(int32_t dstCols, bool lanePlans);

// Row buffers carry a few spare entries beyond the dstCols the kernels use.
inline constexpr int64_t kRowBufferSpare = 4;

// The tables of one call, each in its own scratch block (released with the struct), filled from
// the plan. A build that returns StatusMemoryError leaves the struct holding what it took, which
// the struct releases. The passes' lane plans point into the column block.
struct NearestTables {
    ScratchBuffer rowOffsets;  // int32_t per destination row: source row from the region's first
    ScratchBuffer colIndices;  // int32_t per destination column, then the lane plan
    NearestPlan passes;
};
struct LinearTables {
    ScratchBuffer rowOffsets;  // int32_t per destination row: the upper of the two blended rows
    ScratchBuffer colIndices;  // int32_t per destination column: the left of the two
    ScratchBuffer rowWeights;  // int16_t per destination row: weight of the lower row
    ScratchBuffer colWeights;  // int16_t pairs (16384 - w, w) per column, then the extras
    LinearPlan passes;
};
struct CubicTables {
    ScratchBuffer rowOffsets;    // int32_t per destination row: the centre row of the four
    ScratchBuffer colIndices;    // int32_t per destination column: the centre column
    ScratchBuffer rowFractions;  // float per destination row
    ScratchBuffer colFractions;  // float per destination column, then the factors and the lane plan
    CubicPlan passes;
};
Status buildNearestTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, NearestTables& tables);
Status buildLinearTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, LinearTables& tables);
Status buildCubicTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, CubicTables& tables);

// ---- The engine
// The general resize engine: nearest, linear and cubic interpolation with corner-aligned source
// mapping. The resize front end sends it every call that is not a super-sampling shrink.

// Checks the arguments, trims the source region to the image, plans both axes, builds the
// tables in scratch memory and runs one kernel over the destination rows it can fill. Only
// destination columns 0 .. dstCols - 1 of rows 0 .. dstRows - 1 are written; the rest of the
// region keeps its values.
Status ResizeGeneral_8u(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                        int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                        Interpolation interpolation);
Status ResizeGeneral_16u(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint16_t* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                         Interpolation interpolation);

}  // namespace kelvor
