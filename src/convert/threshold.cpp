// The in-place threshold and absolute-value exports: checks (null pointer, size, step), then
// the kernel with the one buffer as both source and destination. The threshold is also the
// replacement value. The 16-bit exports step between rows in whole elements, so an odd byte
// step loses its last byte (evenStep).
#include "convert/threshold_kernels.h"
#include "frame/generic_ops.h"
#include "common/image_access.h"
#include "common/image_checks.h"

namespace generic {

using kelvor::ThresholdDirection;

Status Threshold_LT_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi16s threshold) {
    if (Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    const int32_t step = kelvor::evenStep(srcDstStep);
    kelvor::Threshold_16s(srcDst, step, srcDst, step, roiSize, threshold, threshold, ThresholdDirection::Less);
    return StatusOk;
}

Status Threshold_LT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold) {
    if (Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    kelvor::Threshold_8u(srcDst, srcDstStep, srcDst, srcDstStep, roiSize, threshold, threshold,
                         ThresholdDirection::Less);
    return StatusOk;
}

Status Threshold_GT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold) {
    if (Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    kelvor::Threshold_8u(srcDst, srcDstStep, srcDst, srcDstStep, roiSize, threshold, threshold,
                         ThresholdDirection::Greater);
    return StatusOk;
}

Status Abs_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    const int32_t step = kelvor::evenStep(srcDstStep);
    kelvor::Abs_16s(srcDst, step, srcDst, step, roiSize);
    return StatusOk;
}

}  // namespace generic
