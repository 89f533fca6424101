// The four type-conversion exports: argument checks in the common order (null pointers, sizes,
// steps), then the region kernel.
//
// Floating-point environment (common/fp_env.h). Of the four, only the float-to-16s conversion
// depends on it, with either roundMode: its nearest mode is the processor's conversion under the
// current rounding control, and in both modes NaNs and values beyond the 32-bit range raise the
// invalid operation (a caller who unmasked it would get a trap). So that export runs under the
// guard. The 16s-to-float conversion needs
// none: every 16-bit integer is a float, so it rounds nothing, raises no exception, and no
// result or input is subnormal. The integer conversions use no floating point.
#include "convert/convert_kernels.h"
#include "common/fp_env.h"
#include "frame/generic_ops.h"
#include "common/image_checks.h"

namespace generic {

Status Convert_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::Convert_8u16s(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

Status Convert_16s8u_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::Convert_16s8u(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

Status Convert_16s32f_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::Convert_16s32f(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

// roundMode 1 rounds to nearest (halves to even); every other value, 0 included, truncates.
Status Convert_32f16s_C1R(const Nuqi32f* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize,
                          RoundMode roundMode) {
    if (Status s = kelvor::checkSourceAndDestination(src, srcStep, dst, dstStep, roiSize); s != StatusOk) return s;
    const kelvor::FpEnvGuard fpEnv;
    if (roundMode == RoundModeNearest)
        kelvor::Convert_32f16s_Nearest(src, srcStep, dst, dstStep, roiSize);
    else
        kelvor::Convert_32f16s_Zero(src, srcStep, dst, dstStep, roiSize);
    return StatusOk;
}

}  // namespace generic
