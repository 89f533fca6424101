// Classification of the 8-bit filter's divisor.
#include "filter/filter_divisor_plan.h"

#include <bit>

namespace kelvor {

FilterDivisorPlan filterDivisorPlan(int32_t divisor) {
    if (divisor == 1) return {DivisorOne, 0, 0, 1.0f};
    // A positive power of two from 2 upward; a negative divisor, even -2^31, never shifts.
    if (divisor > 1 && std::has_single_bit(static_cast<uint32_t>(divisor)))
        return {DivisorShift, std::countr_zero(static_cast<uint32_t>(divisor)), 1, 1.0f};
    // The quotient is formed in double and only then rounded to single precision.
    return {DivisorReciprocal, 0, 0, static_cast<float>(1.0 / static_cast<double>(divisor))};
}

}  // namespace kelvor
