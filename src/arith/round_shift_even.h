// x / 2^s rounded to nearest, ties to even, in 32-bit integer arithmetic (s >= 1).
// >> is an arithmetic shift (floor), so one formula serves negative and positive x. Adding
// 2^(s-1) - 1 rounds every non-tie correctly; the truncated quotient's low bit, added on top,
// carries an exact half up only when that quotient is odd. For s = 1 the bias 2^0 - 1 is 0 and
// the formula is (x + ((x >> 1) & 1)) >> 1, so no separate case is needed; a branch-free body
// also lets loops that call it with a loop-invariant s vectorise without a select per element.
// Callers keep |x| + 2^(s-1) within the 32-bit range (the largest sum they form is 2^30 + 2^29).
#pragma once

#include <cstdint>

namespace kelvor {

inline int32_t roundShiftEven(int32_t x, int32_t s) {
    return (x + ((int32_t{1} << (s - 1)) - 1) + ((x >> s) & 1)) >> s;
}

}  // namespace kelvor
