// The division exports: float image by float image in place, 16-bit image by a constant.
#include "arith/division.h"

#include "arith/set_region.h"
#include "frame/generic_ops.h"
#include "frame/image_access.h"

namespace kelvor {

Status DivImages_32f(const float* divisor, int32_t divisorStep, const float* dividend, int32_t dividendStep,
                     float* dst, int32_t dstStep, ImageSize roi) {
    if (!divisor || !dividend || !dst) return StatusNullPointerError;
    if (roi.height < 1 || roi.width < 1) return StatusSizeError;
    if (divisorStep < 1 || dividendStep < 1 || dstStep < 1) return StatusStepError;
    Status status = StatusOk;
    for (int32_t y = 0; y < roi.height; ++y) {
        const Status row = div32fRow(rowAt(divisor, y, divisorStep), rowAt(dividend, y, dividendStep),
                                     rowAt(dst, y, dstStep), roi.width);
        if (row != StatusOk) status = row;
    }
    return status;
}

}  // namespace kelvor

namespace generic {

Status Div_32f_C1IR(const Nuqi32f* src, int32_t srcStep, Nuqi32f* srcDst, int32_t srcDstStep,
                    ImageSize roiSize) {
    return kelvor::DivImages_32f(src, srcStep, srcDst, srcDstStep, srcDst, srcDstStep, roiSize);
}

// |x / value| <= 32768, so from scaleFactor 16 on every quotient is at most 1/2 (exactly 1/2 only
// for -32768 / -1, whose even neighbour is 0): the region is zeroed. From -31 down every nonzero
// quotient saturates; the power of two is formed only in between.
Status DivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor) {
    if (!srcDst) return StatusNullPointerError;
    if (roiSize.height < 1 || roiSize.width < 1) return StatusSizeError;
    if (srcDstStep < 1) return StatusStepError;
    if (value == 0) return StatusDivideByZeroError;
    if (scaleFactor >= 16) return kelvor::setRegion_16s(0, srcDst, srcDstStep, roiSize);
    if (scaleFactor <= -31) {
        for (int32_t y = 0; y < roiSize.height; ++y) {
            Nuqi16s* row = kelvor::rowAt(srcDst, y, srcDstStep);
            kelvor::divCSaturateRow(value, row, row, roiSize.width);
        }
        return StatusOk;
    }
    for (int32_t y = 0; y < roiSize.height; ++y) {
        Nuqi16s* row = kelvor::rowAt(srcDst, y, srcDstStep);
        kelvor::divC16sRow(value, row, row, roiSize.width, scaleFactor);
    }
    return StatusOk;
}

}  // namespace generic
