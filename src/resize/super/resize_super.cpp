// The super-sampling driver: checks in a fixed order (a failing check writes nothing),
// the plan, then one kernel call for the element type. The driver allocates nothing itself.
#include "resize/super/super_sample_internal.h"

#include <cstddef>


namespace kelvor {

Status ResizeSuperSampling(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
                           int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                           ElementKind elementKind) {
    if (!src || !dst) return StatusNullPointerError;
    if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    if (srcRoi.x < 0 || srcRoi.y < 0) return StatusSizeError;
    if (srcRoi.width < 1 || srcRoi.height < 1) return StatusSizeError;
    if (dstRoiSize.width < 1 || dstRoiSize.height < 1) return StatusSizeError;
    if (srcRoi.x >= srcSize.width || srcRoi.y >= srcSize.height) return StatusNoOperation;
    // Written as "not greater than" so that NaN is refused too.
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return StatusResizeFactorError;

    const SuperSamplePlan plan = planSuperSampling(srcSize, srcRoi, dstRoiSize, xFactor, yFactor);

    // Region origin: the byte step moves rows, the element size moves columns (16u steps are used
    // in bytes unchanged, so 16-bit elements may sit at odd addresses).
    const ptrdiff_t elementBytes = elementKind == ElementKind::U8 ? 1 : 2;
    const unsigned char* origin = static_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                                  ptrdiff_t{srcRoi.x} * elementBytes;

    if (elementKind == ElementKind::U8)
        return SuperSampleRows_8u(origin, static_cast<uint8_t*>(dst), srcStep, dstStep, plan.srcCols,
                                  plan.roiHeight, plan.dstCols, plan.dstRows, plan.xRecip, plan.yRecip, plan.area,
                                  plan.mode);
    return SuperSampleRows_16u(origin, dst, srcStep, dstStep, plan.srcCols, plan.roiHeight, plan.dstCols, plan.dstRows, plan.xRecip,
                               plan.yRecip, plan.area, plan.mode);
}

}  // namespace kelvor
