// Destination size, per-axis scale and start, and the integer part of a coordinate.
#include "resize/general/resize_general_internal.h"

#include <cmath>

namespace kelvor {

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

}  // namespace kelvor
