// How the general engine maps destination columns and rows onto source coordinates: the number
// of columns (rows) it produces, the source step between them, the coordinate of the first one,
// and the integer part of a coordinate. One axis at a time; x and y are planned independently.
#pragma once

#include <cstdint>

namespace kelvor {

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
AxisPlan planAxis(ResizeMethod method, int32_t roiLength, double factor, int32_t dstLength, double shift);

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

}  // namespace kelvor
