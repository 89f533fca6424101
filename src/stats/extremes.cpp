// The extremes exports: minimum, maximum, both. Checks in the common order (null pointers,
// size, step), then the region kernel; a failing check writes no output.
#include "frame/generic_ops.h"
#include "stats/stats_kernels.h"

namespace generic {

namespace {

// The size and step checks shared by the three operations.
Status checkRegion(int32_t srcStep, ImageSize roi) {
    if (roi.width < 1 || roi.height < 1) return StatusSizeError;
    if (srcStep < 1)                     return StatusStepError;
    return StatusOk;
}

}  // namespace

Status MinMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut, Nuqi8u* maxOut) {
    if (!src || !minOut || !maxOut) return StatusNullPointerError;
    if (Status s = checkRegion(srcStep, roiSize); s != StatusOk) return s;
    kelvor::ExtremesMinMax_8u(src, srcStep, roiSize, minOut, maxOut);
    return StatusOk;
}

Status Min_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut) {
    if (!src || !minOut) return StatusNullPointerError;
    if (Status s = checkRegion(srcStep, roiSize); s != StatusOk) return s;
    kelvor::ExtremesMin_8u(src, srcStep, roiSize, minOut);
    return StatusOk;
}

Status Max_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* maxOut) {
    if (!src || !maxOut) return StatusNullPointerError;
    if (Status s = checkRegion(srcStep, roiSize); s != StatusOk) return s;
    kelvor::ExtremesMax_8u(src, srcStep, roiSize, maxOut);
    return StatusOk;
}

}  // namespace generic
