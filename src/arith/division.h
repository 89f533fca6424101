// Division: the float image division with substitutes for zero divisors, and the 16-bit
// division by a constant with a result scale factor. Row helpers and the general three-image
// division that nuqiDiv_32f_C1IR runs in place.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// dst[i] = dividend[i] / divisor[i] for one row of width floats, as a correctly rounded single-
// precision quotient. A divisor that is +0, -0 or a NaN gives a substitute instead: +inf for a
// positive dividend, -inf for a negative one, the NaN 0xFFC00000 for a zero or NaN dividend, and
// the row reports StatusDivideByZeroWarning. The three rows may be the same buffer.
Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width);

// dst[i] = roundEvenSat16s(src[i] * s), s = (1.0 / value) * 2^-scaleFactor in double precision,
// for value != 0 and -31 < scaleFactor < 16 (where the power of two is a normal double and the
// row's result depends on it). src and dst may be the same row.
void divC16sRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width, ScaleFactor scaleFactor);

// The quotients for scaleFactor <= -31, value != 0: |src / value| >= 2^-15, so every nonzero
// quotient times 2^31 or more is at least 2^16 and saturates by its sign; a zero pixel stays 0.
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width);

// The general division of images: dst = dividend / divisor per element, row by row with
// div32fRow. Checks the three pointers, the region and the three steps as the export does; the
// status is StatusDivideByZeroWarning when any row reported it, after all rows are done.
Status DivImages_32f(const float* divisor, int32_t divisorStep, const float* dividend, int32_t dividendStep,
                     float* dst, int32_t dstStep, ImageSize roi);

}  // namespace kelvor
