// Builders of the index, weight and fraction tables of the general engine: one entry per
// destination column or row, from the running-sum coordinates of an AxisPlan. No pixels are
// touched here; all floating-point work of the nearest and linear methods happens in these tables.
//
// Row tables hold row indices counted from the region's first row (the kernels multiply them by
// the element step in ptrdiff_t), column tables hold element indices from the region's first column.
#pragma once

#include <cstdint>

#include "resize_mapping.h"

namespace kelvor {

// One whole linear weight: weights are 14-bit fixed point.
inline constexpr int32_t kLinearWhole = 16384;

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

}  // namespace kelvor
