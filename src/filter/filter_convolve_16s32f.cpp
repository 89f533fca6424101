// FilterConvolve_16s32f: the 16-bit kernel over single-precision coefficients that already
// include the division, with double sums.
#include <cmath>

#include "filter/filter_internal.h"
#include "filter/filter_window.h"

namespace kelvor {
namespace {

// Half away from zero, then saturation: r = a + 0.5 for a > 0, a - 0.5 for a < 0. Adding
// copysign(0.5, a) is that rule without a branch; for a = +-0 it gives +-0.5, which truncates to
// 0 as the rule wants. r is clamped to -32768..32767 in double before the conversion, which then
// truncates toward zero (r above 32767 but below 32768 truncates to 32767 either way).
struct FinishRoundSat16s {
    Nuqi16s operator()(double a) const {
        double r = a + std::copysign(0.5, a);
        r = r < 32767.0 ? r : 32767.0;
        r = r > -32768.0 ? r : -32768.0;
        return static_cast<Nuqi16s>(static_cast<int32_t>(r));
    }
};

}  // namespace

Status FilterConvolve_16s32f(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                             ImageSize roiSize, const float* kernel, ImageSize kernelSize, ImagePoint anchor) {
    if (!src || !dst || !kernel) return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    // Rows are srcStep / 2 and dstStep / 2 whole elements apart (rounded down: an odd step loses
    // its last byte), i.e. the byte steps rounded down to even.
    filterRows(src, evenStep(srcStep), dst, evenStep(dstStep), roiSize, kernel, kernelSize, anchor,
               FinishRoundSat16s{});
    return StatusOk;
}

}  // namespace kelvor
