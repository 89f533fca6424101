// The plan of a general-engine call: the method, the trimmed region, both axes, and the byte
// layout of the column table block. Pure arithmetic on the call's arguments; no memory, no pixels.
#include "resize/general/resize_general_internal.h"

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

}  // namespace kelvor
