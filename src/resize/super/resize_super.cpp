// The super-sampling driver: checks in a fixed order (a failing check writes nothing), the plan,
// then one kernel call. A template over the pixel type with two named instances; the driver
// allocates nothing itself.
#include <cstddef>

#include "resize/super/super_sample_internal.h"

namespace kelvor {
namespace {

// The row-accumulation kernel of each pixel type (16u through untyped pointers: its rows may
// start at odd addresses).
Status superSampleRows(const unsigned char* origin, uint8_t* dst, int32_t srcStep, int32_t dstStep,
                       const SuperSamplePlan& p) {
    return SuperSampleRows_8u(origin, dst, srcStep, dstStep, p.srcCols, p.roiHeight, p.dstCols, p.dstRows, p.xRecip,
                              p.yRecip, p.area, p.mode);
}
Status superSampleRows(const unsigned char* origin, uint16_t* dst, int32_t srcStep, int32_t dstStep,
                       const SuperSamplePlan& p) {
    return SuperSampleRows_16u(origin, dst, srcStep, dstStep, p.srcCols, p.roiHeight, p.dstCols, p.dstRows,
                               p.xRecip, p.yRecip, p.area, p.mode);
}

template <typename T>
Status resizeSuperSampling(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, T* dst,
                           int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor) {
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
    const unsigned char* origin = reinterpret_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                                  ptrdiff_t{srcRoi.x} * ptrdiff_t(sizeof(T));
    return superSampleRows(origin, dst, srcStep, dstStep, plan);
}

}  // namespace

Status ResizeSuperSampling_8u(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                              int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor) {
    return resizeSuperSampling(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor);
}

Status ResizeSuperSampling_16u(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                               uint16_t* dst, int32_t dstStep, ImageSize dstRoiSize, double xFactor,
                               double yFactor) {
    return resizeSuperSampling(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor);
}

}  // namespace kelvor
