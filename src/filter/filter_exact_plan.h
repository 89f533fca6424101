// When the 16-bit filter's double sums are exact integers in disguise. Every coefficient c is a
// float, m * 2^e with an odd integer m; with emin the smallest such e over the nonzero
// coefficients, c = M * 2^emin for an integer M. A window sum is then T * 2^emin with the
// integer T = sum of pixel * M. If every |M| fits 16 bits and 32768 * sum |M| < 2^31, T and every
// partial sum fit a 32-bit integer, so each partial sum the double walk forms is a multiple of
// 2^emin below 2^31 * 2^emin: a double, exactly. No addition of the walk rounds, its result is
// exactly T * 2^emin whatever the order of the additions (and, with no rounding, whatever the
// processor's rounding mode), and 32-bit integer sums give the same bits.
#pragma once

#include <cstdint>

namespace kelvor {

// Kernels of up to this many coefficients get a plan (the integers live on the stack).
inline constexpr int64_t kExactPlanMaxCoefficients = 256;

struct FilterExactPlan {
    int32_t exponent;                                // emin: a window sum is T * 2^emin
    int16_t coefficient[kExactPlanMaxCoefficients];  // M of each coefficient, row-major like the kernel
};

// Fills plan and returns true when the conditions above hold for the count = kW x kH float
// coefficients (count at most kExactPlanMaxCoefficients); returns false otherwise.
bool filterExactPlan(const float* kernel, int64_t count, FilterExactPlan& plan);

}  // namespace kelvor
