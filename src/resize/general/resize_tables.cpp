// Index, weight and fraction tables of the general engine, and the scratch blocks of one call
// that hold them. Coordinates are running sums (c_{j+1} = c_j + scale, each sum rounded to
// double), never j * scale, so that the tables reproduce the accumulated rounding of the
// sequence exactly. No pixels are touched here.
#include <cstddef>

#include "resize/general/resize_general_internal.h"

namespace kelvor {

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

}  // namespace kelvor
