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
#include <cstring>
#include <type_traits>

#include "common/image_access.h"
#include "resize/super/super_sample_internal.h"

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

// Columns per block. Each block of source pixels is copied into a local array first, so the loop
// over a full block (a compile-time trip count, no possible aliasing with rowSums) vectorises
// without the run-time alias and trip-count checks that the compiler refuses to emit at -O2.
inline constexpr int32_t kSuperBlock = 64;

// sums[j] = op(sums[j], row[j]) for j < cols.
template <typename T, typename Sum, typename Op>
inline void updateColumns(const unsigned char* row, int32_t cols, Sum* sums, Op op) {
    T px[kSuperBlock];
    int32_t j = 0;
    for (; cols - j >= kSuperBlock; j += kSuperBlock) {
        std::memcpy(px, row + ptrdiff_t(j) * ptrdiff_t(sizeof(T)), sizeof px);
        for (int32_t k = 0; k < kSuperBlock; ++k) sums[j + k] = op(sums[j + k], px[k]);
    }
    for (; j < cols; ++j) sums[j] = op(sums[j], loadElem<T>(row, j));
}

// sums[j] = op(row[j]) for j < cols: the first addition of a row into a row not yet cleared.
template <typename T, typename Sum, typename Op>
inline void setColumns(const unsigned char* row, int32_t cols, Sum* sums, Op op) {
    T px[kSuperBlock];
    int32_t j = 0;
    for (; cols - j >= kSuperBlock; j += kSuperBlock) {
        std::memcpy(px, row + ptrdiff_t(j) * ptrdiff_t(sizeof(T)), sizeof px);
        for (int32_t k = 0; k < kSuperBlock; ++k) sums[j + k] = op(px[k]);
    }
    for (; j < cols; ++j) sums[j] = op(loadElem<T>(row, j));
}

// sums[j] += row[j] for rows consecutive rows, in the sum type's arithmetic (unsigned: wraps).
template <typename T, typename Sum>
void accumulateRows(const unsigned char* src, int32_t srcStep, int32_t cols, int64_t rows, Sum* sums) {
    for (int64_t r = 0; r < rows; ++r)
        updateColumns<T>(rowAt(src, ptrdiff_t(r), srcStep), cols, sums, [](Sum s, T v) { return Sum(s + Sum(v)); });
}

// The column sums of one destination row. rowSums is cleared at the start of every destination
// row; here the first addition stores its terms instead (0 + x is x exactly in integers and in
// floats, as no term is negative), and a row that received nothing is cleared at the end.
template <typename T, typename Sum> class ColumnSums {
public:
    ColumnSums(Sum* sums, int32_t cols) : sums_(sums), cols_(cols) {}

    void begin() { fresh_ = true; }
    void end() {
        if (fresh_) std::memset(sums_, 0, size_t(cols_) * sizeof(Sum));
    }

    // Whole rows: sums[j] += row[j] (integer, wrapping), or single(sums[j] + row[j]) for floats,
    // written as a float addition (see the file comment).
    void addRows(const unsigned char* first, int32_t step, int64_t rows) {
        if (rows <= 0) return;
        if (fresh_) {
            setColumns<T>(first, cols_, sums_, [](T v) { return Sum(v); });
            fresh_ = false;
            if (--rows == 0) return;
            first = rowAt(first, 1, step);
        }
        accumulateRows<T, Sum>(first, step, cols_, rows, sums_);
    }

    // k copies of one row (the replicated last row): sums[j] += row[j] * k in integers.
    void addRowTimes(const unsigned char* row, Sum k) {
        if (fresh_)
            setColumns<T>(row, cols_, sums_, [k](T v) { return Sum(Sum(v) * k); });
        else
            updateColumns<T>(row, cols_, sums_, [k](Sum s, T v) { return Sum(s + Sum(v) * k); });
        fresh_ = false;
    }

    // Floats: sums[j] = single(sums[j] + row[j] * weight), the product and the sum rounded to
    // double. Also serves k replicated rows, with weight k.
    void addWeighted(const unsigned char* row, double weight) {
        if (fresh_)
            setColumns<T>(row, cols_, sums_, [weight](T v) { return static_cast<float>(double(v) * weight); });
        else
            updateColumns<T>(row, cols_, sums_,
                             [weight](float s, T v) { return static_cast<float>(double(s) + double(v) * weight); });
        fresh_ = false;
    }

private:
    Sum* sums_;
    int32_t cols_;
    bool fresh_ = true;
};

// ---- Horizontal pass: column sums into footprint sums, in place ----
// Destination column o reads elements at index o or above only (each footprint advances at least
// one column, and the replicated element srcCols - 1 is at least dstCols - 1), so rowSums[o] can
// be overwritten once column o is done.

// Plain runs of w elements (whole xRecip): out[o] = the sum of elements o * w .. o * w + w - 1,
// added in increasing order into Acc (the sum type for integers, double for floats) and stored
// as Sum (for floats: rounded to single). The first `count` footprints lie inside the row.
// With W > 0 the run length is a compile-time constant and outputs go in blocks whose inputs
// are copied out first, so the loop vectorises; blocks read at or after the outputs they write.
template <int W, typename Sum, typename Acc> void sumInsideRuns(Sum* sums, int64_t count, int64_t w) {
    int64_t o = 0;
    if constexpr (W > 0) {
        constexpr int32_t kOutputs = 16;
        Sum in[kOutputs * W];
        for (; count - o >= kOutputs; o += kOutputs) {
            std::memcpy(in, sums + o * W, sizeof in);
            for (int32_t k = 0; k < kOutputs; ++k) {
                Acc a = 0;
                for (int32_t i = 0; i < W; ++i) a = a + Acc(in[k * W + i]);
                sums[o + k] = static_cast<Sum>(a);
            }
        }
    }
    for (; o < count; ++o) {
        Acc a = 0;
        for (int64_t i = 0; i < w; ++i) a = a + Acc(sums[o * w + i]);
        sums[o] = static_cast<Sum>(a);
    }
}

// Counts and positions (int64_t) become doubles below as double(n), double(read), double(inside):
// each is either below 2^31 (a position in the region) or the truncation of a double (superCount),
// which is itself a double, kMaxSuperCount = 2^61 included. So every such conversion is exact on
// every target: on 32-bit x86 it may be an x87 fild, which loads a 64-bit integer exactly whatever
// the precision control, and its store to double then has nothing to round, whatever the
// rounding control.
// Weight of the k missing elements of a run of `count` of which `read` lie inside: integer sums
// use the count (small enough there to be exact), float sums the exact whole number as a double,
// which keeps a footprint of any size right even where the integer count saturates.
template <typename Acc> Acc missingWeight(double count, int64_t read) {
    if constexpr (std::is_integral_v<Acc>)
        return Acc(superCount(count) - read);
    else
        return count - double(read);
}

// All dstCols plain runs of wholeRun elements (a whole number): those inside the row, then those
// reaching past element srcCols - 1, whose k missing elements are one term, element srcCols - 1
// times k.
template <typename Sum, typename Acc>
void sumColumnRuns(Sum* sums, int32_t srcCols, int32_t dstCols, double wholeRun) {
    const int64_t w = superCount(wholeRun);
    const int64_t fit = (w >= 1 && w <= srcCols) ? srcCols / w : 0;
    const int64_t inside = fit < dstCols ? fit : dstCols;
    switch (w) {
    case 2: sumInsideRuns<2, Sum, Acc>(sums, inside, w); break;
    case 3: sumInsideRuns<3, Sum, Acc>(sums, inside, w); break;
    case 4: sumInsideRuns<4, Sum, Acc>(sums, inside, w); break;
    default: sumInsideRuns<0, Sum, Acc>(sums, inside, w); break;
    }
    const Acc last = Acc(sums[srcCols - 1]);
    int64_t start = inside * w;
    for (int64_t o = inside; o < dstCols; ++o) {
        const int64_t end = addSuperCounts(start, w);
        const int64_t inEnd = end < srcCols ? end : srcCols;
        Acc a = 0;
        for (int64_t j = start; j < inEnd; ++j) a = a + Acc(sums[j]);
        const int64_t read = inEnd > start ? inEnd - start : 0;
        if (w > read) a = a + last * missingWeight<Acc>(wholeRun, read);
        sums[o] = static_cast<Sum>(a);
        start = end;
    }
}

// The footprint sum being built in double from float column sums, with the replication of
// columns past srcCols - 1.
class ColumnWalkSum {
public:
    ColumnWalkSum(const float* sums, int32_t srcCols) : sums_(sums), last_(srcCols - 1) {}

    double at(int64_t j) const { return double(sums_[j < last_ ? j : last_]); }

    // s += elements first .. first + count - 1 (count a whole number), in increasing order.
    void addRun(double& s, int64_t first, double count) const {
        const int64_t end = addSuperCounts(first, superCount(count));
        const int64_t inEnd = end < last_ + 1 ? end : last_ + 1;
        for (int64_t j = first; j < inEnd; ++j) s = s + double(sums_[j]);
        const int64_t inside = inEnd > first ? inEnd - first : 0;
        if (count > double(inside)) s = s + double(sums_[last_]) * (count - double(inside));
    }

private:
    const float* sums_;
    int64_t last_;
};

// A share's weight, or 0.0 when it is 1e-7 or less and dropped. Column sums are finite and not
// negative, so adding a dropped share as element * 0.0 adds exactly nothing, without a branch.
inline double keptShare(double share) { return share > kSuperEdgeTolerance ? share : 0.0; }

// Edge-weight walk (fractional xRecip). Column 0 takes xWhole whole columns and xFrac of the next,
// whatever the size of xFrac. Column o >= 1 takes the left share 1 - xCarry of column p (dropped
// when 1e-7 or less), n whole columns, and the right share xCarry' (dropped when 1e-7 or less),
// where n = floor(r + 1e-7) of the remaining width r. xCarry starts afresh in every row.
// superCount truncates, which equals the floor here: r + 1e-7 can only be negative by rounding
// noise, and a negative count is 0 either way.
// Columns from..dstCols - 1 of the walk, from position p and carry xCarry (from >= 1).
inline void walkColumnsFrom(float* sums, int32_t srcCols, int32_t dstCols, double xRecip, int32_t from, int64_t p,
                            double xCarry) {
    const ColumnWalkSum walk(sums, srcCols);
    for (int32_t o = from; o < dstCols; ++o) {
        const double left = 1.0 - xCarry;
        const double r = xRecip - left;
        const int64_t n = superCount(r + kSuperEdgeTolerance);
        const double nextCarry = r - double(n);
        const int64_t right = addSuperCounts(addSuperCounts(p, n), 1);
        double s;
        if (right < srcCols) {
            s = double(sums[p]) * keptShare(left);
            for (int64_t j = p + 1; j < right; ++j) s = s + double(sums[j]);
            s = s + double(sums[right]) * keptShare(nextCarry);
        } else {
            s = left > kSuperEdgeTolerance ? walk.at(p) * left : 0.0;
            walk.addRun(s, addSuperCounts(p, 1), double(n));
            if (nextCarry > kSuperEdgeTolerance) s = s + walk.at(right) * nextCarry;
        }
        sums[o] = static_cast<float>(s);
        p = right;
        xCarry = nextCarry;
    }
}

inline void walkColumns(float* sums, int32_t srcCols, int32_t dstCols, double xRecip, double xWhole,
                        double xFrac) {
    const ColumnWalkSum walk(sums, srcCols);
    double s = 0.0;
    walk.addRun(s, 0, xWhole);
    const int64_t p = superCount(xWhole);
    s = s + walk.at(p) * xFrac;
    sums[0] = static_cast<float>(s);
    walkColumnsFrom(sums, srcCols, dstCols, xRecip, 1, p, xFrac);
}

// The walk is the same in every destination row (xCarry starts afresh), and its carry makes each
// column wait for the one before. So it can be worked out once per call: for each column whose
// footprint ends inside the row (its last element p + n + 1 below srcCols), the first element p,
// the n whole elements after it, and the weights of p and of p + n + 1 (0.0 for a dropped share).
// A row then adds exactly the terms the walk adds, in the same order, with no column waiting for
// another. Column 0's first term is element 0 times 1.0, the same double as the walk's
// 0.0 + element 0 (column sums are never negative).
struct WalkColumn {
    int32_t first;
    int32_t whole;
    double leftWeight;
    double rightWeight;
};

struct WalkPlan {
    const WalkColumn* columns;
    int32_t planned;  // columns 0 .. planned - 1 have entries; the rest reach past the row
    int64_t p;        // the walk's position and carry after them
    double carry;
};

inline WalkPlan planWalk(WalkColumn* table, int32_t srcCols, int32_t dstCols, double xRecip, double xWhole,
                         double xFrac) {
    WalkPlan plan{table, 0, 0, xFrac};
    const int64_t w = superCount(xWhole);  // at least 1: xRecip is above 1
    if (w >= srcCols) return plan;         // column 0 already reaches past the row
    table[0] = {0, static_cast<int32_t>(w - 1), 1.0, xFrac};
    int64_t p = w;
    double carry = xFrac;
    int32_t o = 1;
    for (; o < dstCols; ++o) {
        const double left = 1.0 - carry;
        const double r = xRecip - left;
        const int64_t n = superCount(r + kSuperEdgeTolerance);
        const double next = r - double(n);
        const int64_t right = addSuperCounts(addSuperCounts(p, n), 1);
        if (right >= srcCols) break;
        table[o] = {static_cast<int32_t>(p), static_cast<int32_t>(n), keptShare(left), keptShare(next)};
        p = right;
        carry = next;
    }
    plan.planned = o;
    plan.p = p;
    plan.carry = carry;
    return plan;
}

// walkColumns through a plan of the same row geometry.
inline void walkPlannedColumns(float* sums, int32_t srcCols, int32_t dstCols, double xRecip, double xWhole,
                               double xFrac, const WalkPlan& plan) {
    if (plan.planned == 0) return walkColumns(sums, srcCols, dstCols, xRecip, xWhole, xFrac);
    for (int32_t o = 0; o < plan.planned; ++o) {
        const WalkColumn c = plan.columns[o];
        const float* e = sums + c.first;
        double s = double(e[0]) * c.leftWeight;
        for (int32_t j = 1; j <= c.whole; ++j) s = s + double(e[j]);
        s = s + double(e[c.whole + 1]) * c.rightWeight;
        sums[o] = static_cast<float>(s);
    }
    walkColumnsFrom(sums, srcCols, dstCols, xRecip, plan.planned, plan.p, plan.carry);
}

// ---- Output pass ----

inline double toDouble(float v) { return double(v); }
// A 64-bit sum may exceed 2^53 (a replicated footprint), so its conversion can round. Taken as
// its two 32-bit halves, each converted exactly (below), the high one scaled by 2^32 exactly, and
// one double addition rounded to nearest under the library's environment: the correctly rounded
// value, what a direct conversion gives on 64-bit targets. A direct conversion on 32-bit x86 goes
// through the x87 unit, whose store to double would round by the x87 control word instead.
inline double toDouble(uint32_t v);
inline double toDouble(uint64_t v) {
    return toDouble(uint32_t(v >> 32)) * 4294967296.0 + toDouble(uint32_t(v));
}
// Exact, and vectorisable where only signed 32-bit conversions exist: flipping the top bit maps
// [0, 2^32) onto the signed range, and adding 2^31 back is exact below 2^53.
inline double toDouble(uint32_t v) { return double(int32_t(v ^ 0x80000000u)) + 2147483648.0; }

// d = sum * area + 0.5, truncated: the footprint mean rounded half up. d is clamped to
// 0 .. the element maximum in floating point before the conversion: with exact sums d stays in
// range, and the clamp keeps a single-precision overshoot of a large footprint from wrapping to a
// small value (and a NaN, from a factor so small that its reciprocal is infinite, out of the
// conversion).
template <typename T, typename Sum> inline T meanOf(Sum sum, double area) {
    double d = toDouble(sum) * area + 0.5;
    d = d > 0.0 ? d : 0.0;
    d = d < SuperPixel<T>::kMax ? d : SuperPixel<T>::kMax;
    return static_cast<T>(static_cast<int32_t>(d));
}

// The first dstCols footprint sums, as means, into one destination row (in blocks, as above).
template <typename T, typename Sum> void storeMeans(const Sum* sums, int32_t dstCols, double area, unsigned char* dst) {
    T out[kSuperBlock];
    int32_t o = 0;
    for (; dstCols - o >= kSuperBlock; o += kSuperBlock) {
        for (int32_t k = 0; k < kSuperBlock; ++k) out[k] = meanOf<T>(sums[o + k], area);
        std::memcpy(dst + ptrdiff_t(o) * ptrdiff_t(sizeof(T)), out, sizeof out);
    }
    for (; o < dstCols; ++o) storeElem<T>(dst, o, meanOf<T>(sums[o], area));
}

}  // namespace kelvor
