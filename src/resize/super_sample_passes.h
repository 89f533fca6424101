// The three passes of the super-sampling kernels, as templates over the source element (uint8_t
// or uint16_t) and the column-sum type (uint32_t, uint64_t or float). Each works on one row.
//
// Footprints that reach past the region: a source column index at or beyond srcCols reads column
// srcCols - 1 (the rowSums element of the region's last column read), a row index at or beyond
// the region's height reads its last row. A run of k such missing columns or rows is added once,
// as the nearest one times k, so the work stays bounded by the region, never by the footprint.
//
// Float rowSums: every store rounds to single precision. Adding a whole row is written as a float
// addition: rounding the exact double sum of two floats to single gives the same float as
// rounding the exact sum directly (53 >= 2 * 24 + 2 bits, so the double rounding is innocuous),
// and a pixel of up to 16 bits is exact as a float. Weighted additions are done in double,
// v * weight rounded first, then the sum, then the store to single.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frame/image_access.h"
#include "resize/super_sample_counts.h"

namespace kelvor {

// The double nearest 10^-7: a footprint edge less than this below a pixel boundary lies on it,
// and an edge share of this or less is dropped (its pixel is not read for that footprint).
inline constexpr double kSuperEdgeTolerance = 1e-7;

template <typename T> struct SuperPixel;
template <> struct SuperPixel<uint8_t> {
    static constexpr double kMax = 255.0;
};
template <> struct SuperPixel<uint16_t> {
    static constexpr double kMax = 65535.0;
};

// ---- Vertical pass: source rows into column sums ----

// sums[j] += row[j] for rows consecutive rows, in the sum type's arithmetic (unsigned: wraps).
template <typename T, typename Sum>
void accumulateRows(const unsigned char* src, int32_t srcStep, int32_t cols, int64_t rows, Sum* sums) {
    for (int64_t r = 0; r < rows; ++r) {
        const unsigned char* row = rowAt(src, ptrdiff_t(r), srcStep);
        for (int32_t j = 0; j < cols; ++j) sums[j] += Sum(loadElem<T>(row, j));
    }
}

// sums[j] += row[j] * k: k copies of one row (the replicated last row of the region).
template <typename T, typename Sum>
void accumulateRowTimes(const unsigned char* row, int32_t cols, Sum k, Sum* sums) {
    for (int32_t j = 0; j < cols; ++j) sums[j] += Sum(loadElem<T>(row, j)) * k;
}

// sums[j] = single(sums[j] + row[j]).
template <typename T> void addRowFloat(const unsigned char* row, int32_t cols, float* sums) {
    for (int32_t j = 0; j < cols; ++j) sums[j] = sums[j] + float(loadElem<T>(row, j));
}

// sums[j] = single(sums[j] + row[j] * weight), the product and the sum rounded to double.
template <typename T> void addWeightedRowFloat(const unsigned char* row, int32_t cols, double weight, float* sums) {
    for (int32_t j = 0; j < cols; ++j)
        sums[j] = static_cast<float>(double(sums[j]) + double(loadElem<T>(row, j)) * weight);
}

// ---- Horizontal pass: column sums into footprint sums, in place ----
// Destination column o reads elements at index o or above only (each footprint advances at least
// one column, and the replicated element srcCols - 1 is at least dstCols - 1), so rowSums[o] can
// be overwritten once column o is done.

// Integer plain runs: rowSums[o] = sum of the xWhole elements from o * xWhole.
template <typename Sum> void sumColumnRuns(Sum* sums, int32_t srcCols, int32_t dstCols, int64_t xWhole) {
    int64_t start = 0;
    for (int32_t o = 0; o < dstCols; ++o) {
        const int64_t end = addSuperCounts(start, xWhole);
        const int64_t inEnd = end < srcCols ? end : srcCols;
        Sum s = 0;
        for (int64_t j = start; j < inEnd; ++j) s += sums[j];
        const int64_t inside = inEnd > start ? inEnd - start : 0;
        if (xWhole > inside) s += sums[srcCols - 1] * Sum(xWhole - inside);
        sums[o] = s;
        start = end;
    }
}

// The footprint sum being built in double from float column sums, with the replication of
// columns past srcCols - 1.
class ColumnWalkSum {
public:
    ColumnWalkSum(const float* sums, int32_t srcCols) : sums_(sums), last_(srcCols - 1) {}

    double at(int64_t j) const { return double(sums_[j < last_ ? j : last_]); }

    // s += elements first .. first + count - 1, in increasing order.
    void addRun(double& s, int64_t first, int64_t count) const {
        const int64_t end = addSuperCounts(first, count);
        const int64_t inEnd = end < last_ + 1 ? end : last_ + 1;
        for (int64_t j = first; j < inEnd; ++j) s = s + double(sums_[j]);
        const int64_t inside = inEnd > first ? inEnd - first : 0;
        if (count > inside) s = s + double(sums_[last_]) * double(count - inside);
    }

private:
    const float* sums_;
    int64_t last_;
};

// Float plain runs (whole xRecip): s = 0.0 plus the xWhole elements from o * xWhole in
// increasing order; rowSums[o] = single(s).
inline void sumColumnRunsFloat(float* sums, int32_t srcCols, int32_t dstCols, int64_t xWhole) {
    const ColumnWalkSum walk(sums, srcCols);
    int64_t start = 0;
    for (int32_t o = 0; o < dstCols; ++o) {
        double s = 0.0;
        walk.addRun(s, start, xWhole);
        sums[o] = static_cast<float>(s);
        start = addSuperCounts(start, xWhole);
    }
}

// Edge-weight walk (fractional xRecip). Column 0 takes xWhole whole columns and xFrac of the next,
// whatever the size of xFrac. Column o >= 1 takes the left share 1 - xCarry of column p (dropped
// when 1e-7 or less), n whole columns, and the right share xCarry' (dropped when 1e-7 or less),
// where n = floor(r + 1e-7) of the remaining width r. xCarry starts afresh in every row.
inline void walkColumns(float* sums, int32_t srcCols, int32_t dstCols, double xRecip, int64_t xWhole,
                        double xFrac) {
    const ColumnWalkSum walk(sums, srcCols);
    double s = 0.0;
    walk.addRun(s, 0, xWhole);
    s = s + walk.at(xWhole) * xFrac;
    sums[0] = static_cast<float>(s);
    int64_t p = xWhole;
    double xCarry = xFrac;
    for (int32_t o = 1; o < dstCols; ++o) {
        const double left = 1.0 - xCarry;
        const double r = xRecip - left;
        const int64_t n = superCount(std::floor(r + kSuperEdgeTolerance));
        const double nextCarry = r - double(n);
        s = left > kSuperEdgeTolerance ? walk.at(p) * left : 0.0;
        walk.addRun(s, addSuperCounts(p, 1), n);
        const int64_t rightColumn = addSuperCounts(addSuperCounts(p, n), 1);
        if (nextCarry > kSuperEdgeTolerance) s = s + walk.at(rightColumn) * nextCarry;
        sums[o] = static_cast<float>(s);
        p = rightColumn;
        xCarry = nextCarry;
    }
}

// ---- Output pass ----

// d = rowSums[o] * area + 0.5, truncated: the footprint mean rounded half up. d is clamped to
// 0 .. the element maximum in floating point before the conversion: with the documented weights
// d stays in range, and the clamp keeps a single-precision overshoot of a huge footprint from
// wrapping to a small value (and NaN from an underflowed area out of the conversion).
template <typename T, typename Sum> void storeMeans(const Sum* sums, int32_t dstCols, double area, unsigned char* dst) {
    for (int32_t o = 0; o < dstCols; ++o) {
        double d = double(sums[o]) * area + 0.5;
        d = d > 0.0 ? d : 0.0;
        d = d < SuperPixel<T>::kMax ? d : SuperPixel<T>::kMax;
        storeElem<T>(dst, o, static_cast<T>(static_cast<int32_t>(d)));
    }
}

}  // namespace kelvor
