// Region kernels of the type conversions. They assume valid arguments (non-null images, sizes
// and steps of at least 1), check nothing and return nothing; the exports in convert.cpp check.
// Every kernel converts the region row by row, or as one run when both images are gapless.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// 0..255 widen to the same 16-bit values.
void Convert_8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi);
// Clamped to 0..255.
void Convert_16s8u(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi);
// Exact: every 16-bit integer is a float.
void Convert_16s32f(const int16_t* src, int32_t srcStep, float* dst, int32_t dstStep, ImageSize roi);
// Saturated to -32768..32767 (NaN gives -32768), then rounded toward zero.
void Convert_32f16s_Zero(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi);
// Saturated as above, then rounded to nearest with exact halves going to the even integer.
// Both float kernels run under the default floating-point environment (the export's guard).
void Convert_32f16s_Nearest(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi);

}  // namespace kelvor
