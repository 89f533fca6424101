// The general resize engine: nearest, linear and cubic interpolation with corner-aligned source
// mapping. The resize front end sends it every call that is not a super-sampling shrink.
#pragma once

#include "kelvorfuncs.h"
#include "resize_super.h"

namespace kelvor {

// Checks the arguments, trims the source region to the image, plans both axes, builds the
// tables in scratch memory and runs one kernel over the destination rows it can fill. xShift
// and yShift move the first sample position (the exports pass 0.0). Only destination columns
// 0 .. dstCols - 1 of rows 0 .. dstRows - 1 are written; the rest of the region keeps its values.
Status ResizeGeneral(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
                     int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, double xShift,
                     double yShift, ElementKind elementKind, Interpolation interpolation);

}  // namespace kelvor
