// Super-sampling plan: every value is an IEEE double operation rounded on its own, in the order
// written. Truncations are done by comparisons in floating point first, so no value that is out
// of the integer's range is ever converted, whatever the factors.
#include "resize/super/super_sample_internal.h"

#include <cmath>

namespace kelvor {
namespace {

// The double nearest 10^-7: a product within 1e-7 below a whole number counts as that number, so
// 100 columns times 0.0499999999 (4.99999999) give 5 destination columns, not 4.
constexpr double kEdgeTolerance = 1e-7;

// Width (or height) of the region, cut back so that it ends at the image edge. The origin is
// inside the image, so size - origin cannot overflow, unlike origin + width.
int32_t trimmedLength(int32_t origin, int32_t length, int32_t imageLength) {
    return length > imageLength - origin ? imageLength - origin : length;
}

// Destination columns (rows) produced: t = trunc(roiLength * factor + 1e-7), limited to
// 1 .. dstLength. The comparisons stand for "t >= dstLength" and "t <= 0" and are made on the
// double, which is at least 0; only a value in [1, dstLength) is converted.
int32_t producedLength(int32_t roiLength, double factor, int32_t dstLength) {
    const double t = double(roiLength) * factor + kEdgeTolerance;
    if (!(t < double(dstLength))) return dstLength;
    if (t < 1.0) return 1;
    return static_cast<int32_t>(t);
}

// Source columns read per row: trunc(xRecip * (dstCols + 1)) + 1, at most roiWidth. When the
// product reaches roiWidth the sum exceeds it anyway, so the product is compared first.
int32_t readColumns(double xRecip, int32_t dstCols, int32_t roiWidth) {
    const double p = xRecip * double(int64_t{dstCols} + 1);
    if (!(p < double(roiWidth))) return roiWidth;
    return static_cast<int32_t>(p) + 1;
}

// A reciprocal is whole when it minus its integer part is exactly 0.0: no tolerance, so the
// double nearest 1/3 (reciprocal 3) is whole and the single nearest 1/3 widened to double
// (reciprocal 2.9999999105930355) is not.
bool isWhole(double recip) { return recip - std::trunc(recip) == 0.0; }

SuperSampleMode modeFor(double xRecip, double yRecip) {
    const bool xWhole = isWhole(xRecip);
    const bool yWhole = isWhole(yRecip);
    if (xWhole && yWhole) return SuperWholeXY;
    if (xWhole) return SuperWholeX;
    if (yWhole) return SuperWholeY;
    return SuperFractional;
}

}  // namespace

SuperSamplePlan planSuperSampling(ImageSize srcSize, ImageRect srcRoi, ImageSize dstRoiSize, double xFactor,
                                  double yFactor) {
    SuperSamplePlan plan;
    plan.roiWidth = trimmedLength(srcRoi.x, srcRoi.width, srcSize.width);
    plan.roiHeight = trimmedLength(srcRoi.y, srcRoi.height, srcSize.height);
    plan.dstCols = producedLength(plan.roiWidth, xFactor, dstRoiSize.width);
    plan.dstRows = producedLength(plan.roiHeight, yFactor, dstRoiSize.height);
    plan.xRecip = 1.0 / xFactor;
    plan.yRecip = 1.0 / yFactor;
    // The product of the factors, not 1 / (xRecip * yRecip): the two can differ in the last bit.
    plan.area = xFactor * yFactor;
    plan.srcCols = readColumns(plan.xRecip, plan.dstCols, plan.roiWidth);
    plan.mode = modeFor(plan.xRecip, plan.yRecip);
    return plan;
}

}  // namespace kelvor
