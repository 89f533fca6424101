// The argument checks of an operation with one source and one destination image sharing a
// region, in the common order: null pointers, then the region size, then both steps.
#pragma once

#include "kelvorfuncs.h"

namespace kelvor {

inline Status checkSourceAndDestination(const void* src, int32_t srcStep, const void* dst, int32_t dstStep,
                                        ImageSize roi) {
    if (!src || !dst)                    return StatusNullPointerError;
    if (roi.width < 1 || roi.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1)      return StatusStepError;
    return StatusOk;
}

}  // namespace kelvor
