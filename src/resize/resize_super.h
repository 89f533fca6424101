// The super-sampling driver, reached from the resize front end for selector 8 with both
// factors below 1.0. It checks, trims, plans and calls the row-accumulation kernel.
#pragma once

#include "kelvorfuncs.h"

namespace kelvor {

enum class ElementKind { U8, U16 };

Status ResizeSuperSampling(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
                           int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                           ElementKind elementKind);

}  // namespace kelvor
