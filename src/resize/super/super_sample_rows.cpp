// SuperSampleRows_8u / _16u: one destination row at a time, vertical pass into rowSums, horizontal
// pass in place, output pass. The vertical state (current source row, yCarry) lives across the
// whole call; rows past the region's height read its last row (see super_sample_passes.h).
#include "resize/super/super_sample_internal.h"

#include <cmath>

#include "memory/aligned_alloc.h"
#include "resize/super/super_sample_kernel_table.h"
#include "resize/super/super_sample_passes.h"

namespace kelvor {
namespace {

// Destination columns up to which the walk along x is planned once per call.
constexpr int32_t kWalkPlanColumns = 1 << 24;

// How the footprint sums are held. SuperWholeXY sums whole pixels in integers: 32 bits while the
// footprint's largest possible sum fits (255 * 16843009 and 65535 * 65537 are 2^32 - 1), 64 bits
// beyond, so a large footprint never wraps; a footprint too large even for 64 bits (only reachable
// by replication from a tiny region with an enormous factor) is summed in floats by plain runs.
enum class Summation { Integer32, Integer64, FloatRuns, FloatWalkX, FloatWalkY, FloatWalkXY };

// True when xWhole * yWhole pixels of the element maximum sum to at most limit (no product is
// formed, so nothing overflows; the counts are at least 1 for reciprocals above 1).
template <typename T> bool footprintFits(int64_t xWhole, int64_t yWhole, uint64_t limit) {
    const uint64_t pixelLimit = limit / uint64_t(SuperPixel<T>::kMax);
    if (xWhole < 1 || yWhole < 1) return true;
    return uint64_t(xWhole) <= pixelLimit && uint64_t(yWhole) <= pixelLimit / uint64_t(xWhole);
}

template <typename T> Summation summationFor(SuperSampleMode mode, int64_t xWhole, int64_t yWhole) {
    switch (mode) {
    case SuperWholeXY:
        if (footprintFits<T>(xWhole, yWhole, UINT32_MAX)) return Summation::Integer32;
        if (footprintFits<T>(xWhole, yWhole, UINT64_MAX)) return Summation::Integer64;
        return Summation::FloatRuns;
    case SuperWholeX: return Summation::FloatWalkY;
    case SuperWholeY: return Summation::FloatWalkX;
    default: return Summation::FloatWalkXY;
    }
}

// One axis of the footprint: its whole part (the floor, as a double and as a saturated count) and
// the fraction left over.
struct Axis {
    double recip;
    double wholeValue;
    int64_t whole;
    double frac;
};
Axis axisOf(double recip) {
    const double whole = std::floor(recip);
    return {recip, whole, superCount(whole), recip - whole};
}

// The region's rows as the vertical pass sees them: index r >= rows reads the last row.
struct SourceRows {
    const unsigned char* origin;
    int32_t step;
    int32_t cols;
    int32_t rows;

    const unsigned char* row(int64_t r) const { return rowAt(origin, ptrdiff_t(r < rows ? r : rows - 1), step); }
    const unsigned char* lastRow() const { return rowAt(origin, ptrdiff_t{rows} - 1, step); }
    // Of count rows from first, how many lie inside the region.
    int64_t inside(int64_t first, int64_t count) const {
        if (first >= rows) return 0;
        return count < rows - first ? count : rows - first;
    }
};

// SuperWholeXY in integers: yWhole whole rows per destination row, plain column runs.
template <typename T, typename Sum>
Status superSampleInteger(const SourceRows& src, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                          int32_t dstRows, const Axis& x, const Axis& y, double area) {
    const int64_t elements = int64_t{src.cols} * int64_t(sizeof(Sum) / sizeof(uint32_t));
    ScratchBuffer scratch(alignedAlloc32(elements));
    if (!scratch) return StatusMemoryError;
    Sum* rowSums = scratch.as<Sum>();

    ColumnSums<T, Sum> columns(rowSums, src.cols);
    int64_t row = 0;
    for (int32_t i = 0; i < dstRows; ++i) {
        columns.begin();
        const int64_t inside = src.inside(row, y.whole);
        if (inside > 0) columns.addRows(src.row(row), src.step, inside);
        if (y.whole > inside) columns.addRowTimes(src.lastRow(), Sum(y.whole - inside));
        columns.end();
        row = addSuperCounts(row, y.whole);

        sumColumnRuns<Sum, Sum>(rowSums, src.cols, dstCols, x.wholeValue);
        storeMeans<T>(rowSums, dstCols, area, rowAt(dst, i, dstStep));
    }
    return StatusOk;
}

// count (a whole number) whole rows from first, in increasing order; the rows past the region are
// one weighted addition of the last row. Returns the row after the run.
template <typename T>
int64_t addRowRun(const SourceRows& src, int64_t first, double count, ColumnSums<T, float>& columns) {
    const int64_t n = superCount(count);
    const int64_t inside = src.inside(first, n);
    if (inside > 0) columns.addRows(src.row(first), src.step, inside);
    if (count > double(inside)) columns.addWeighted(src.lastRow(), count - double(inside));
    return addSuperCounts(first, n);
}

// The float modes. Whole yRecip: yWhole rows per destination row. Fractional yRecip: the first
// destination row takes yWhole whole rows and yFrac of the next, whatever the size of yFrac;
// every later one takes the top share 1 - yCarry of the current row (dropped when 1e-7 or less),
// n whole rows and the bottom share yCarry' (dropped when 1e-7 or less), in that order, since
// every addition rounds to single precision.
template <typename T>
Status superSampleFloat(const SourceRows& src, unsigned char* dst, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                        const Axis& x, const Axis& y, double area, bool walkX, bool walkY) {
    // The scratch row; for the walk along x followed, in the same block, by its plan (up to a
    // width where that stays far below the allocator's limit; wider rows walk in every row).
    const bool planX = walkX && dstCols <= kWalkPlanColumns;
    const int64_t rowBytes = (4 * int64_t{src.cols} + 31) & ~int64_t{31};
    const int64_t blockBytes = planX ? rowBytes + int64_t{dstCols} * int64_t(sizeof(WalkColumn)) : 4 * int64_t{src.cols};
    ScratchBuffer scratch(alignedAlloc32(blockBytes / 4));
    if (!scratch) return StatusMemoryError;
    float* rowSums = scratch.as<float>();
    WalkPlan walk{};
    if (planX)
        walk = planWalk(reinterpret_cast<WalkColumn*>(scratch.as<unsigned char>() + rowBytes), src.cols, dstCols,
                        x.recip, x.wholeValue, x.frac);

    ColumnSums<T, float> columns(rowSums, src.cols);
    int64_t row = 0;
    double yCarry = y.frac;
    for (int32_t i = 0; i < dstRows; ++i) {
        columns.begin();
        if (!walkY) {
            row = addRowRun(src, row, y.wholeValue, columns);
        } else if (i == 0) {
            row = addRowRun(src, row, y.wholeValue, columns);
            columns.addWeighted(src.row(row), y.frac);
            yCarry = y.frac;
        } else {
            const double top = 1.0 - yCarry;
            const double r = y.recip - top;
            const int64_t n = superCount(r + kSuperEdgeTolerance);  // the floor: see walkColumns
            const double nextCarry = r - double(n);
            if (top > kSuperEdgeTolerance) columns.addWeighted(src.row(row), top);
            row = addSuperCounts(row, 1);
            row = addRowRun(src, row, double(n), columns);
            if (nextCarry > kSuperEdgeTolerance) columns.addWeighted(src.row(row), nextCarry);
            yCarry = nextCarry;
        }
        columns.end();

        if (planX)
            walkPlannedColumns(rowSums, src.cols, dstCols, x.recip, x.wholeValue, x.frac, walk);
        else if (walkX)
            walkColumns(rowSums, src.cols, dstCols, x.recip, x.wholeValue, x.frac);
        else
            sumColumnRuns<float, double>(rowSums, src.cols, dstCols, x.wholeValue);
        storeMeans<T>(rowSums, dstCols, area, rowAt(dst, i, dstStep));
    }
    return StatusOk;
}

// ---- The 2 x 2 shortcut
// Super-sampling by one half along both axes: every footprint is 2 x 2 whole pixels and the area
// is 1/4 exactly, so the mean trunc(S * 0.25 + 0.5) of a footprint sum S (at most 4 * 65535, exact
// in double, as are S * 0.25 and the added 0.5) is (S + 2) >> 2. The rows are summed and rounded
// straight from the source by the table's row pass, with no scratch row between the passes: the
// same results as the integer passes of SuperWholeXY for such a call.

// True when a SuperWholeXY call has 2 x 2 footprints of area 0.25 that all lie inside the region.
bool halvesApply(double xRecip, double yRecip, double area, int32_t srcCols, int32_t srcRows, int32_t dstCols,
                 int32_t dstRows) {
    return xRecip == 2.0 && yRecip == 2.0 && area == 0.25 && int64_t{dstCols} * 2 <= srcCols &&
           int64_t{dstRows} * 2 <= srcRows;
}

// Destination pixel (o, i) = (sum of source pixels 2o, 2o + 1 of rows 2i, 2i + 1, plus 2) >> 2.
template <typename T>
void superHalves(const SourceRows& src, unsigned char* dst, int32_t dstStep, int32_t dstCols, int32_t dstRows) {
    SuperHalvesRowFn* const row = sizeof(T) == 1 ? superSampleKernels.halvesRow8u : superSampleKernels.halvesRow16u;
    for (int32_t i = 0; i < dstRows; ++i)
        row(src.row(2 * int64_t{i}), src.row(2 * int64_t{i} + 1), rowAt(dst, ptrdiff_t{i}, dstStep), dstCols);
}

template <typename T>
Status superSampleRows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t srcRows,
                       int32_t dstCols, int32_t dstRows, double xRecip, double yRecip, double area,
                       SuperSampleMode mode) {
    const SourceRows rows{static_cast<const unsigned char*>(src), srcStep, srcCols, srcRows};
    auto* out = static_cast<unsigned char*>(dst);
    const Axis x = axisOf(xRecip);
    const Axis y = axisOf(yRecip);
    if (mode == SuperWholeXY && halvesApply(xRecip, yRecip, area, srcCols, srcRows, dstCols, dstRows)) {
        // The scratch row is taken as in every other call, so that the call fails, or not, the
        // same way whichever passes run; these ones need no row between them.
        ScratchBuffer scratch(alignedAlloc32(srcCols));
        if (!scratch) return StatusMemoryError;
        superHalves<T>(rows, out, dstStep, dstCols, dstRows);
        return StatusOk;
    }
    switch (summationFor<T>(mode, x.whole, y.whole)) {
    case Summation::Integer32: return superSampleInteger<T, uint32_t>(rows, out, dstStep, dstCols, dstRows, x, y, area);
    case Summation::Integer64: return superSampleInteger<T, uint64_t>(rows, out, dstStep, dstCols, dstRows, x, y, area);
    case Summation::FloatRuns: return superSampleFloat<T>(rows, out, dstStep, dstCols, dstRows, x, y, area, false, false);
    case Summation::FloatWalkY: return superSampleFloat<T>(rows, out, dstStep, dstCols, dstRows, x, y, area, false, true);
    case Summation::FloatWalkX: return superSampleFloat<T>(rows, out, dstStep, dstCols, dstRows, x, y, area, true, false);
    case Summation::FloatWalkXY: break;
    }
    return superSampleFloat<T>(rows, out, dstStep, dstCols, dstRows, x, y, area, true, true);
}

}  // namespace

Status SuperSampleRows_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                          int32_t srcRows, int32_t dstCols, int32_t dstRows, double xRecip, double yRecip,
                          double area, SuperSampleMode mode) {
    return superSampleRows<uint8_t>(src, dst, srcStep, dstStep, srcCols, srcRows, dstCols, dstRows, xRecip, yRecip,
                                    area, mode);
}

Status SuperSampleRows_16u(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                           int32_t srcRows, int32_t dstCols, int32_t dstRows, double xRecip, double yRecip,
                           double area, SuperSampleMode mode) {
    return superSampleRows<uint16_t>(src, dst, srcStep, dstStep, srcCols, srcRows, dstCols, dstRows, xRecip, yRecip,
                                     area, mode);
}

void AccumulateRows_8u(const uint8_t* src, int32_t srcStep, int32_t cols, int64_t rows, uint32_t* sums) {
    accumulateRows<uint8_t, uint32_t>(src, srcStep, cols, rows, sums);
}

void AccumulateRows_16u(const void* src, int32_t srcStep, int32_t cols, int64_t rows, uint32_t* sums) {
    accumulateRows<uint16_t, uint32_t>(static_cast<const unsigned char*>(src), srcStep, cols, rows, sums);
}

}  // namespace kelvor
