// Division: the float image division with substitutes for zero divisors, and the 16-bit
// division by a constant with a result scale factor. The row kernels of the kernel table
// (arith_kernel_table.h), the plan of the constant division, and the general three-image
// division that nuqiDiv_32f_C1IR runs in place.
#pragma once

#include <cstdint>

#include "arith/scaled_rows.h"
#include "kelvorfuncs.h"

namespace kelvor {

// dst[i] = dividend[i] / divisor[i] for one row of width floats, as a correctly rounded single-
// precision quotient. A divisor that is +0, -0 or a NaN gives a substitute instead: +inf for a
// positive dividend, -inf for a negative one, the NaN 0xFFC00000 for a zero or NaN dividend, and
// the row reports StatusDivideByZeroWarning. The three rows may be the same buffer.
using Div32fRow = Status(const float* divisor, const float* dividend, float* dst, int32_t width);

// The general division of images: dst = dividend / divisor per element, row by row with
// div32fRow. Checks the three pointers, the region and the three steps as the export does; the
// status is StatusDivideByZeroWarning when any row reported it, after all rows are done. The
// quotients are those of the default floating-point environment, whatever the caller's.
Status DivImages_32f(const float* divisor, int32_t divisorStep, const float* dividend, int32_t dividendStep,
                     float* dst, int32_t dstStep, ImageSize roi);

// What the vector forms of divC16sRow need (division_plan.cpp explains each part). The results
// are those of roundEvenSat16s(limited pixel * s) in every case; the kind says how they are
// reached:
//   PowerOfTwo  |value| = 2^a: the product is exact, and the scale path `shift` of the Sfs
//               operations (scaled_rows.h) applied to the pixel (negated for a negative value)
//               gives the same rounding;
//   Single      an odd value with scaleFactor 0, or with scaleFactor < 0 and |value| < 64: no
//               quotient is a half-integer, and the single-precision product sSingle rounds to
//               the same integer as the double one;
//   Double      the double product with s, rounded to nearest even, and the pixels (at most one
//               of each sign) whose product is +-0.49999999999999994 moved from 0 to +-1, as
//               roundEvenSat16s does.
// lo and hi are the pixel limits of the Single and Double kinds.
enum class DivCKind : int32_t { PowerOfTwo, Single, Double };
struct DivCPlan {
    DivCKind kind;
    double s;
    float sSingle;
    int16_t lo, hi;
    int16_t halfUp, halfDown;  // Double: products +0.49999999999999994 and -0.49999999999999994
    bool hasHalfUp, hasHalfDown;
    ScaleStep shift;  // PowerOfTwo
    bool negate;      // PowerOfTwo: value < 0
};
DivCPlan planDivC(int16_t value, ScaleFactor scaleFactor);

// dst[i] = roundEvenSat16s(limited src[i] * s) by the plan, for one row; src and dst may be
// the same row. The kernels rely on the default floating-point environment (round to nearest,
// ties to even), which the division export sets up.
using DivCRow = void(const DivCPlan& plan, const int16_t* src, int16_t* dst, int32_t width);

// The quotients for scaleFactor <= -31, value != 0: |src / value| >= 2^-15, so every nonzero
// quotient times 2^31 or more is at least 2^16 and saturates by its sign; a zero pixel stays 0.
using DivCSaturateRow = void(int16_t value, const int16_t* src, int16_t* dst, int32_t width);

// The versions of the kernel table (arith_kernel_table.h).
}  // namespace kelvor
