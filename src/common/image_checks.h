// The argument checks of an operation on one, two or three images sharing a region, in the
// common order: null pointers, then the region size, then the steps. An operation whose
// documented order differs writes its own checks.
#pragma once

#include "kelvorfuncs.h"

namespace kelvor {

// One image, read and written in place.
inline Status checkImage(const void* srcDst, int32_t srcDstStep, ImageSize roi) {
    if (!srcDst)                         return StatusNullPointerError;
    if (roi.width < 1 || roi.height < 1) return StatusSizeError;
    if (srcDstStep < 1)                  return StatusStepError;
    return StatusOk;
}

inline Status checkSourceAndDestination(const void* src, int32_t srcStep, const void* dst, int32_t dstStep,
                                        ImageSize roi) {
    if (!src || !dst)                    return StatusNullPointerError;
    if (roi.width < 1 || roi.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1)      return StatusStepError;
    return StatusOk;
}

inline Status checkTwoSourcesAndDestination(const void* src1, int32_t src1Step, const void* src2, int32_t src2Step,
                                            const void* dst, int32_t dstStep, ImageSize roi) {
    if (!src1 || !src2 || !dst)                      return StatusNullPointerError;
    if (roi.width < 1 || roi.height < 1)             return StatusSizeError;
    if (src1Step < 1 || src2Step < 1 || dstStep < 1) return StatusStepError;
    return StatusOk;
}

}  // namespace kelvor
