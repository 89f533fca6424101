// Region kernels of the in-place clamping exports: the 8-bit and 16-bit threshold kernels and
// the 16-bit absolute value. Each takes a source and a destination image with their own steps
// (the exports pass one buffer as both); they check nothing and return nothing.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// Which side of the threshold is replaced: Less replaces x < threshold, Greater x > threshold.
enum class ThresholdDirection { Less, Greater };

// An element beyond the threshold in the given direction is written as `value`; every other
// element is copied unchanged. Comparisons are unsigned for 8u and signed for 16s.
void Threshold_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi,
                  uint8_t threshold, uint8_t value, ThresholdDirection direction);
void Threshold_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi,
                   int16_t threshold, int16_t value, ThresholdDirection direction);

// |x|, saturated: -32768 gives 32767.
void Abs_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi);

}  // namespace kelvor
