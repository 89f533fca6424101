// The plan of a general-engine call, all of it worked out before a pixel is touched: the method,
// the trimmed region and both axes (the destination size, per-axis scale and start, the integer
// part of a coordinate), the byte layout of the column table block, the index, weight and fraction
// tables in their scratch blocks, and the lane plans of the vector row passes. Pure arithmetic
// on the call's arguments; the only memory it takes is the tables' scratch.
//
// Coordinates are running sums (c_{j+1} = c_j + scale, each sum rounded to double), never
// j * scale, so that the tables reproduce the accumulated rounding of the sequence exactly. Lane
// plan positions are computed in 64 bits; a plan is only made when every window start fits a
// signed 32-bit byte offset.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_lanes.h"

namespace kelvor {

namespace {

// The method actually run is decided on the whole image: nearest below 2 pixels (no pair to
// blend), linear instead of cubic below 4 (no four pixels to fit).
ResizeMethod methodFor(Interpolation interpolation, ImageSize srcSize) {
    ResizeMethod method = interpolation == InterpolationNearest ? ResizeMethod::Nearest
                          : interpolation == InterpolationLinear ? ResizeMethod::Linear
                                                                 : ResizeMethod::Cubic;
    if (srcSize.width < 2 || srcSize.height < 2) method = ResizeMethod::Nearest;
    if ((srcSize.width < 4 || srcSize.height < 4) && method == ResizeMethod::Cubic) method = ResizeMethod::Linear;
    return method;
}

// A region that reaches past the image edge ends at the edge. Compared as width > size - x
// (size - x is 1 .. size here), never x + width > size, which could overflow.
int32_t trimmedLength(int32_t length, int32_t origin, int32_t imageLength) {
    return length > imageLength - origin ? imageLength - origin : length;
}

// Bytes rounded up to whole 32-byte units, so that the part behind them starts aligned.
int64_t alignedBytes(int64_t bytes) { return (bytes + 31) & ~int64_t{31}; }

bool lanesFor(int32_t dstCols, bool lanePlans) { return dstCols <= kVectorColumnLimit && lanePlans; }

// A block of the scalar entries alone.
ColumnBlock scalarBlock(int64_t bytes) { return {bytes, false, bytes, 0, bytes}; }

}  // namespace

GeneralPlan planGeneral(ImageSize srcSize, ImageRect srcRoi, ImageSize dstRoiSize, double xFactor, double yFactor,
                        Interpolation interpolation) {
    GeneralPlan plan;
    plan.method = methodFor(interpolation, srcSize);
    plan.roiWidth = trimmedLength(srcRoi.width, srcRoi.x, srcSize.width);
    plan.roiHeight = trimmedLength(srcRoi.height, srcRoi.y, srcSize.height);
    plan.x = planAxis(plan.method, plan.roiWidth, xFactor, dstRoiSize.width);
    plan.y = planAxis(plan.method, plan.roiHeight, yFactor, dstRoiSize.height);
    plan.roiX = srcRoi.x;
    plan.roiY = srcRoi.y;
    plan.lastCol = srcSize.width - 1 - srcRoi.x;
    plan.lastRow = srcSize.height - 1 - srcRoi.y;
    plan.imageWidth = srcSize.width;
    plan.imageHeight = srcSize.height;
    return plan;
}

// The column indices (4 bytes each), then the lane plan.
ColumnBlock planNearestColumns(int32_t dstCols, int32_t elementBytes, bool lanePlans) {
    const int64_t indexBytes = 4 * int64_t{dstCols};
    if (!lanesFor(dstCols, lanePlans)) return scalarBlock(indexBytes);
    const LaneLayout& half = elementBytes == 1 ? kNearestHalfLanes8u : kNearestHalfLanes16u;
    const int64_t planOffset = alignedBytes(indexBytes);
    return {planOffset + lanePlanBytes(dstCols, half), true, planOffset, 0, planOffset};
}

// The weight pairs (2 x 2 bytes each), then the right weights on their own (2 bytes each; the 8u
// horizontal pass takes them so), then the lane plan.
ColumnBlock planLinearColumns(int32_t dstCols, int32_t elementBytes, bool lanePlans) {
    const int64_t pairBytes = 4 * int64_t{dstCols};
    if (!lanesFor(dstCols, lanePlans)) return scalarBlock(pairBytes);
    const LaneLayout& layout = elementBytes == 1 ? kLinearLanes8u : kLinearLanes16u;
    const int64_t rightOffset = alignedBytes(pairBytes);
    const int64_t rightBytes = alignedBytes(2 * int64_t{dstCols});
    const int64_t planOffset = rightOffset + rightBytes;
    return {planOffset + lanePlanBytes(dstCols, layout), true, rightOffset, rightBytes, planOffset};
}

// The fractions (4 bytes each), then the factors s, q and r (8 bytes each, one array apiece),
// then the lane plan.
ColumnBlock planCubicColumns(int32_t dstCols, bool lanePlans) {
    const int64_t fractionBytes = 4 * int64_t{dstCols};
    if (!lanesFor(dstCols, lanePlans)) return scalarBlock(fractionBytes);
    const int64_t factorOffset = alignedBytes(fractionBytes);
    const int64_t factorBytes = alignedBytes(8 * int64_t{dstCols});
    const int64_t planOffset = factorOffset + 3 * factorBytes;
    return {planOffset + lanePlanBytes(dstCols, kCubicLanes), true, factorOffset, factorBytes, planOffset};
}

// ---- Axes: destination size, scale and start

int32_t destinationCount(int32_t roiLength, double factor, int32_t dstLength) {
    const double p = double(roiLength) * factor;
    const double n = std::trunc(p + kCoordinateSlack);
    if (n >= double(dstLength)) return dstLength;
    if (n < 1.0) return 1;
    return static_cast<int32_t>(n);
}

AxisPlan planAxis(ResizeMethod method, int32_t roiLength, double factor, int32_t dstLength) {
    const int32_t count = destinationCount(roiLength, factor, dstLength);
    const double p = double(roiLength) * factor;
    // (roiLength - 1) / (P - 1), the reciprocal formed first: the step that takes position P - 1
    // onto the last source pixel. With P <= 1 every position samples the first pixel.
    const double cornerScale = p > 1.0 ? double(roiLength - 1) * (1.0 / (p - 1.0)) : 0.0;
    if (method != ResizeMethod::Nearest) return {count, cornerScale, 0.0};

    // Wholeness is tested in double (trunc), never through an integer cast that could overflow.
    const double reciprocal = 1.0 / factor;
    const bool whole = factor >= 1.0 ? std::trunc(factor) == factor : std::trunc(reciprocal) == reciprocal;
    if (whole) return {count, reciprocal, 0.0};
    return {count, cornerScale, 0.5};
}

// ---- Index, weight and fraction tables

void fillNearestTable(const AxisPlan& plan, int32_t roiLength, int32_t* indices) {
    double c = plan.start;
    for (int32_t j = 0; j < plan.count; ++j) {
        indices[j] = integerPart(c, roiLength - 1);
        c += plan.scale;
    }
}

LinearTap linearTap(double coordinate, int32_t last) {
    const double c = coordinate;  // 0.0 or 0.5 and up: running sums of a positive step
    const int32_t i = integerPart(c, last);
    if (i == last) return {last - 1, kLinearWhole};
    // 0 <= c + slack - i < 1, so c - i lies in [-slack, 1 - slack): the truncated weight is
    // 0 .. 16383 (a coordinate a hair below a whole number gives a tiny negative product that
    // truncates to 0).
    const double w = (c - double(i)) * double(kLinearWhole) + kCoordinateSlack;
    return {i, static_cast<int32_t>(w)};
}

void fillLinearRows(const AxisPlan& plan, int32_t last, int32_t* indices, int16_t* weights) {
    double c = plan.start;
    for (int32_t i = 0; i < plan.count; ++i) {
        const LinearTap tap = linearTap(c, last);
        indices[i] = tap.index;
        weights[i] = static_cast<int16_t>(tap.weight);
        c += plan.scale;
    }
}

void fillLinearCols(const AxisPlan& plan, int32_t last, int32_t* indices, int16_t* weightPairs) {
    double c = plan.start;
    for (int32_t j = 0; j < plan.count; ++j) {
        const LinearTap tap = linearTap(c, last);
        indices[j] = tap.index;
        weightPairs[2 * ptrdiff_t{j}] = static_cast<int16_t>(kLinearWhole - tap.weight);
        weightPairs[2 * ptrdiff_t{j} + 1] = static_cast<int16_t>(tap.weight);
        c += plan.scale;
    }
}

void fillCubicTable(const AxisPlan& plan, int32_t roiOrigin, int32_t imageLength, int32_t* indices,
                    float* fractions) {
    const int32_t last = imageLength - 1 - roiOrigin;  // the image's last pixel, from the region's first
    double c = plan.start;
    for (int32_t j = 0; j < plan.count; ++j) {
        const double cj = c;
        int32_t i = integerPart(cj, last);
        const int32_t inImage = i + roiOrigin;
        float t;
        if (inImage == imageLength - 1) {
            // On the last pixel the four are last - 3 .. last and the sample sits on the fourth.
            i -= 2;
            t = 2.0f;
        } else {
            if (inImage == 0) {
                i += 1;  // no pixel before the first: use 0 .. 3, t in [-1, 0)
            } else if (inImage == imageLength - 2) {
                i -= 1;  // no second pixel after: use last - 3 .. last, t in [1, 2)
            }
            t = static_cast<float>(cj - double(i));  // rounded to float
        }
        indices[j] = i;
        fractions[j] = t;
        c += plan.scale;
    }
}

// The blocks are taken in a fixed order (rows, columns, then the weight or fraction tables), each
// checked before the next is asked for.
Status buildNearestTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, NearestTables& t) {
    t.rowOffsets.reset(alignedAlloc32(plan.y.count));
    if (!t.rowOffsets) return StatusMemoryError;
    const ColumnBlock block = planNearestColumns(plan.x.count, elementBytes, lanePlans);
    t.colIndices.reset(alignedAlloc32(block.bytes / 4));
    if (!t.colIndices) return StatusMemoryError;
    fillNearestTable(plan.y, plan.roiHeight, t.rowOffsets.as<int32_t>());
    fillNearestTable(plan.x, plan.roiWidth, t.colIndices.as<int32_t>());
    if (block.lanes) {
        // The full-lane layout where every group's columns fit its windows, else the half-lane one.
        unsigned char* storage = t.colIndices.as<unsigned char>() + block.lanePlanOffset;
        const bool bytes = elementBytes == 1;
        const int32_t* indices = t.colIndices.as<int32_t>();
        t.passes.lanes = buildLanePlan(storage, indices, plan.x.count, elementBytes,
                                       bytes ? kNearestLanes8u : kNearestLanes16u);
        if (t.passes.lanes.groups == 0)
            t.passes.lanes = buildLanePlan(storage, indices, plan.x.count, elementBytes,
                                           bytes ? kNearestHalfLanes8u : kNearestHalfLanes16u);
    }
    return StatusOk;
}

Status buildLinearTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, LinearTables& t) {
    t.rowOffsets.reset(alignedAlloc32(plan.y.count));
    if (!t.rowOffsets) return StatusMemoryError;
    t.colIndices.reset(alignedAlloc32(plan.x.count));
    if (!t.colIndices) return StatusMemoryError;
    t.rowWeights.reset(alignedAlloc16(plan.y.count));
    if (!t.rowWeights) return StatusMemoryError;
    const ColumnBlock block = planLinearColumns(plan.x.count, elementBytes, lanePlans);
    t.colWeights.reset(alignedAlloc16(block.bytes / 2));
    if (!t.colWeights) return StatusMemoryError;
    fillLinearRows(plan.y, plan.lastRow, t.rowOffsets.as<int32_t>(), t.rowWeights.as<int16_t>());
    fillLinearCols(plan.x, plan.lastCol, t.colIndices.as<int32_t>(), t.colWeights.as<int16_t>());
    if (block.lanes) {
        unsigned char* base = t.colWeights.as<unsigned char>();
        auto* right = reinterpret_cast<int16_t*>(base + block.extraOffset);
        if (elementBytes == 1) fillDoubledRightWeights(t.colWeights.as<int16_t>(), plan.x.count, right);
        t.passes.rightWeights = right;
        t.passes.lanes = buildLanePlan(base + block.lanePlanOffset, t.colIndices.as<int32_t>(), plan.x.count,
                                       elementBytes, elementBytes == 1 ? kLinearLanes8u : kLinearLanes16u);
    }
    return StatusOk;
}

Status buildCubicTables(const GeneralPlan& plan, int32_t elementBytes, bool lanePlans, CubicTables& t) {
    t.rowOffsets.reset(alignedAlloc32(plan.y.count));
    if (!t.rowOffsets) return StatusMemoryError;
    t.colIndices.reset(alignedAlloc32(plan.x.count));
    if (!t.colIndices) return StatusMemoryError;
    t.rowFractions.reset(alignedAlloc32(plan.y.count));
    if (!t.rowFractions) return StatusMemoryError;
    const ColumnBlock block = planCubicColumns(plan.x.count, lanePlans);
    t.colFractions.reset(alignedAlloc32((block.bytes + 3) / 4));
    if (!t.colFractions) return StatusMemoryError;
    fillCubicTable(plan.y, plan.roiY, plan.imageHeight, t.rowOffsets.as<int32_t>(), t.rowFractions.as<float>());
    fillCubicTable(plan.x, plan.roiX, plan.imageWidth, t.colIndices.as<int32_t>(), t.colFractions.as<float>());
    if (block.lanes) {
        unsigned char* base = t.colFractions.as<unsigned char>();
        auto* s = reinterpret_cast<double*>(base + block.extraOffset);
        const ptrdiff_t stride = block.extraStride / 8;
        cubicFactors(t.colFractions.as<float>(), plan.x.count, s, s + stride, s + 2 * stride);
        t.passes.s = s;
        t.passes.q = s + stride;
        t.passes.r = s + 2 * stride;
        t.passes.lanes = buildLanePlan(base + block.lanePlanOffset, t.colIndices.as<int32_t>(), plan.x.count,
                                       elementBytes, kCubicLanes);
    }
    return StatusOk;
}

// ---- Lane plans

namespace {

// A control byte with the top bit set makes the shuffle write a zero.
constexpr uint8_t kZeroByte = 0x80;

// Lowest and highest index of columns [first, first + count).
struct IndexRange {
    int64_t lo;
    int64_t hi;
};
IndexRange rangeOf(const int32_t* colIndices, int64_t first, int64_t count) {
    int32_t lo = colIndices[first];
    int32_t hi = lo;
    for (int64_t j = first + 1; j < first + count; ++j) {
        lo = std::min(lo, colIndices[j]);
        hi = std::max(hi, colIndices[j]);
    }
    return {lo, hi};
}

// Each group's index range is needed by three steps of the builder. It is worked out once and
// kept, until the controls are written, in the group's 16 bytes of second-half controls (two
// int32 values; those bytes are written last, group by group, after its range is no longer read).
void keepRange(uint8_t* slot, const IndexRange& r) {
    const int32_t v[2] = {static_cast<int32_t>(r.lo), static_cast<int32_t>(r.hi)};
    std::memcpy(slot, v, sizeof v);
}
IndexRange keptRange(const uint8_t* slot) {
    int32_t v[2];
    std::memcpy(v, slot, sizeof v);
    return {v[0], v[1]};
}

}  // namespace

int64_t lanePlanBytes(int32_t dstCols, const LaneLayout& layout) {
    const int64_t groups = dstCols / layout.columns;
    return groups * (2 * kLaneBytes + int64_t(sizeof(int32_t)));
}

LanePlan buildLanePlan(void* storage, const int32_t* colIndices, int32_t dstCols, int32_t elementBytes,
                       const LaneLayout& layout) {
    LanePlan plan;
    const int32_t groups = dstCols / layout.columns;
    if (groups == 0) return plan;
    const int64_t e = elementBytes;

    // Taps that the control takes from one window (positions) and taps read from windows of their
    // own (windows), as sample offsets from the column index.
    const int32_t lastTap = layout.firstTap + layout.taps - 1;
    const int64_t positionLo = layout.packed ? layout.firstTap : 0;
    const int64_t positionHi = layout.packed ? lastTap : 0;
    const int64_t windowLo = layout.packed ? 0 : layout.firstTap;
    const int64_t windowHi = layout.packed ? 0 : lastTap;
    if (positionHi - positionLo > 1 || elementBytes < 1 || elementBytes > 2) return plan;  // no such layout in use

    auto* first = static_cast<uint8_t*>(storage);
    uint8_t* second = first + ptrdiff_t{groups} * kLaneBytes;
    auto* base = reinterpret_cast<int32_t*>(second + ptrdiff_t{groups} * kLaneBytes);
    const auto rangeSlot = [&](int32_t g) { return second + ptrdiff_t{g} * kLaneBytes; };

    // The widest group decides the window: 16 bytes, or 32. The row's range is that of its
    // groups and of the columns after them.
    int64_t spread = 0;
    const int64_t grouped = int64_t{groups} * layout.columns;
    IndexRange row = grouped < dstCols ? rangeOf(colIndices, grouped, dstCols - grouped) : rangeOf(colIndices, 0, 1);
    for (int32_t g = 0; g < groups; ++g) {
        const IndexRange r = rangeOf(colIndices, int64_t{g} * layout.columns, layout.columns);
        keepRange(rangeSlot(g), r);
        spread = std::max(spread, (r.hi + positionHi - r.lo - positionLo + 1) * e);
        row.lo = std::min(row.lo, r.lo);
        row.hi = std::max(row.hi, r.hi);
    }
    const int64_t window = spread <= kLaneBytes ? kLaneBytes : spread <= 2 * kLaneBytes ? 2 * kLaneBytes : 0;
    if (window == 0) return plan;

    // The bytes the scalar pass reads in every row. A base may go up to where the window of the
    // last tap ends on the row's last byte; the window of the first tap of the lowest group starts
    // on the row's first byte, so the row must hold the windows between.
    const int64_t rowFirst = (row.lo + layout.firstTap) * e;
    const int64_t rowLast = (row.hi + lastTap + 1) * e - 1;
    const int64_t highestBase = rowLast - windowHi * e - window + 1;
    if (highestBase + windowLo * e < rowFirst) return plan;
    if (rowFirst < INT32_MIN || rowLast > INT32_MAX) return plan;

    // Each group's window starts at its first position, or lower where the last window would pass
    // the row's last byte. Either way every window lies within the row's bytes and every position
    // of the group within 0 .. window - e (the group's spread fits the window).
    const auto singleBases = [&](int32_t from) {
        for (int32_t g = from; g < groups; ++g) {
            const IndexRange r = keptRange(rangeSlot(g));
            base[g] = static_cast<int32_t>(std::min((r.lo + positionLo) * e, highestBase));
        }
    };
    // Where both groups of every pair fit windows 16 bytes apart, inside the row, the pair's
    // windows are one contiguous load: the highest such start B of the pair's first window lies
    // at or below each group's first position (less 16 for the second) and the highest base, and
    // at or above where each group's last position still fits and the first tap's window starts
    // in the row.
    bool contiguous = groups >= 2;
    for (int32_t g = 0; g + 1 < groups && contiguous; g += 2) {
        const IndexRange a = keptRange(rangeSlot(g));
        const IndexRange b = keptRange(rangeSlot(g + 1));
        const int64_t highest = std::min({highestBase - kLaneBytes, (a.lo + positionLo) * e,
                                          (b.lo + positionLo) * e - kLaneBytes});
        const int64_t lowest = std::max({rowFirst - windowLo * e, (a.hi + positionHi) * e - window + e,
                                         (b.hi + positionHi) * e - window + e - kLaneBytes});
        contiguous = highest >= lowest;
        if (contiguous) {
            base[g] = static_cast<int32_t>(highest);
            base[g + 1] = static_cast<int32_t>(highest + kLaneBytes);
        }
    }
    // Otherwise every group has its own window; an odd last group has one in any case.
    singleBases(contiguous ? groups - groups % 2 : 0);

    const int32_t tapBytes = layout.packed ? layout.slotBytes / layout.taps : 0;
    const int32_t taps = static_cast<int32_t>(positionHi - positionLo + 1);
    // The control bytes, by a loop whose tap and byte counts are compile-time constants. A
    // 16-byte window has no second half: its positions are all below 16, and no pass reads
    // second-half controls for it, so none are written (the kept ranges stay in those bytes).
    const bool wide = window > kLaneBytes;
    const auto controls = [&](auto tapCount, auto byteCount, auto secondHalf) {
        for (int32_t g = 0; g < groups; ++g) {
            const int64_t firstColumn = int64_t{g} * layout.columns;
            uint8_t* lo = first + ptrdiff_t{g} * kLaneBytes;
            uint8_t* hi = second + ptrdiff_t{g} * kLaneBytes;
            std::fill(lo, lo + kLaneBytes, kZeroByte);
            if constexpr (decltype(secondHalf)::value) std::fill(hi, hi + kLaneBytes, kZeroByte);
            for (int32_t k = 0; k < layout.columns; ++k) {
                // Within the window: 0 .. window - 1 (the group's spread fits it).
                const int32_t at = static_cast<int32_t>((colIndices[firstColumn + k] + positionLo) * e - base[g]);
                for (int32_t t = 0; t < int32_t{tapCount}; ++t)
                    for (int32_t b = 0; b < int32_t{byteCount}; ++b) {
                        const int32_t position = at + t * int32_t{byteCount} + b;
                        const int32_t slot = k * layout.slotBytes + t * tapBytes + b;
                        if constexpr (decltype(secondHalf)::value) {
                            lo[slot] = position < kLaneBytes ? static_cast<uint8_t>(position) : kZeroByte;
                            hi[slot] = position < kLaneBytes ? kZeroByte : static_cast<uint8_t>(position - kLaneBytes);
                        } else {
                            lo[slot] = static_cast<uint8_t>(position);
                        }
                    }
            }
        }
    };
    const auto controlsFor = [&](auto tapCount, auto byteCount) {
        if (wide)
            controls(tapCount, byteCount, std::true_type{});
        else
            controls(tapCount, byteCount, std::false_type{});
    };
    using One = std::integral_constant<int32_t, 1>;
    using Two = std::integral_constant<int32_t, 2>;
    if (taps == 1)
        elementBytes == 1 ? controlsFor(One{}, One{}) : controlsFor(One{}, Two{});
    else
        elementBytes == 1 ? controlsFor(Two{}, One{}) : controlsFor(Two{}, Two{});
    plan.groups = groups;
    plan.columns = layout.columns;
    plan.contiguous = contiguous;
    plan.window = static_cast<int32_t>(window);
    plan.first = first;
    plan.second = wide ? second : nullptr;
    plan.base = base;
    return plan;
}

}  // namespace kelvor
