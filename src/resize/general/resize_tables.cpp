// Index, weight and fraction tables of the general engine. Coordinates are running sums
// (c_{j+1} = c_j + scale, each sum rounded to double), never j * scale, so that the tables
// reproduce the accumulated rounding of the sequence exactly.
#include "resize/general/resize_general_internal.h"

#include <cstddef>

namespace kelvor {
namespace {

// Coordinates of the exports start at 0.0 or 0.5 and grow; a negative or NaN one (which only a
// negative start shift could make) is taken as 0, so every fraction below stays in its range.
double nonNegative(double c) { return c > 0.0 ? c : 0.0; }

}  // namespace

void fillNearestTable(const AxisPlan& plan, int32_t roiLength, int32_t* indices) {
    double c = plan.start;
    for (int32_t j = 0; j < plan.count; ++j) {
        indices[j] = integerPart(c, roiLength - 1);
        c += plan.scale;
    }
}

LinearTap linearTap(double coordinate, int32_t last) {
    const double c = nonNegative(coordinate);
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
        const double cj = nonNegative(c);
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

}  // namespace kelvor
