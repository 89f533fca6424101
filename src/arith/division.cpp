// The division exports: float image by float image in place, 16-bit image by a constant.
//
// Both compute in floating point and open with the floating-point environment guard
// (common/fp_env.h): nuqiDiv_32f_C1IR because its quotients are single-precision divisions
// rounded to nearest, with subnormal dividends, divisors and quotients kept as they are (no
// flush-to-zero or denormals-are-zero) and with zero, infinite and NaN operands that must
// raise no trap; nuqiDivC_16s_C1IRSfs because its reciprocal, its products and its rounding
// (roundEvenSat16s and the vector conversions that stand in for it) are defined for round to
// nearest, ties to even. Under the guard the kernels can rely on that environment; the caller's
// comes back unchanged, flags included.
#include "arith/division.h"

#include <algorithm>
#include <cstddef>

#include "arith/arith_kernel_table.h"
#include "arith/set_region.h"
#include "common/fp_env.h"
#include "common/gapless_region.h"
#include "frame/generic_ops.h"
#include "common/image_access.h"
#include "common/image_checks.h"

namespace kelvor {

Status DivImages_32f(const float* divisor, int32_t divisorStep, const float* dividend, int32_t dividendStep,
                     float* dst, int32_t dstStep, ImageSize roi) {
    const FpEnvGuard fpEnv;
    if (const Status s = checkTwoSourcesAndDestination(divisor, divisorStep, dividend, dividendStep, dst, dstStep, roi);
        s != StatusOk)
        return s;
    Div32fRow* const row = arithKernels.div32fRow;
    Status status = StatusOk;
    const auto divide = [&](const float* d, const float* n, float* q, int32_t width) {
        if (row(d, n, q, width) != StatusOk) status = StatusDivideByZeroWarning;
    };
    // Images that store their rows without gaps (every step is the row's length) are one run of
    // width x height floats (common/gapless_region.h), divided in runs of at most kGaplessRun
    // elements: fewer calls, and each run is as long as an int32_t width allows. Element i of the
    // run is the element of the same row and column as before, so the results are the same.
    const int64_t rowBytes = rowByteLength(roi.width, 4);
    if (rowsFormOneRun(roi.height, ImageRows{divisorStep, rowBytes}, ImageRows{dividendStep, rowBytes},
                       ImageRows{dstStep, rowBytes})) {
        constexpr ptrdiff_t kGaplessRun = ptrdiff_t{1} << 24;
        const ptrdiff_t total = ptrdiff_t(roi.width) * roi.height;
        for (ptrdiff_t at = 0; at < total; at += kGaplessRun)
            divide(divisor + at, dividend + at, dst + at, int32_t(std::min(kGaplessRun, total - at)));
        return status;
    }
    for (int32_t y = 0; y < roi.height; ++y)
        divide(rowAt(divisor, y, divisorStep), rowAt(dividend, y, dividendStep), rowAt(dst, y, dstStep), roi.width);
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
// quotient saturates; the power of two is formed only in between, and the plan of the kernels
// once per call.
Status DivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor) {
    const kelvor::FpEnvGuard fpEnv;
    if (const Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    if (value == 0) return StatusDivideByZeroError;
    if (scaleFactor >= 16) return kelvor::setRegion_16s(0, srcDst, srcDstStep, roiSize);
    if (scaleFactor <= -31) {
        kelvor::DivCSaturateRow* const row = kelvor::arithKernels.divCSaturateRow;
        for (int32_t y = 0; y < roiSize.height; ++y) {
            Nuqi16s* r = kelvor::rowAt(srcDst, y, srcDstStep);
            row(value, r, r, roiSize.width);
        }
        return StatusOk;
    }
    const kelvor::DivCPlan plan = kelvor::planDivC(value, scaleFactor);
    kelvor::DivCRow* const row = kelvor::arithKernels.divC16sRow;
    for (int32_t y = 0; y < roiSize.height; ++y) {
        Nuqi16s* r = kelvor::rowAt(srcDst, y, srcDstStep);
        row(plan, r, r, roiSize.width);
    }
    return StatusOk;
}

}  // namespace generic
