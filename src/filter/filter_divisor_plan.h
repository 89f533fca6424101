// How the 8-bit filter turns its 32-bit window sums into pixels: the divisor is classified once
// per call, so the per-pixel work is a clamp, a shift or one multiplication.
#pragma once

#include <cstdint>

namespace kelvor {

enum FilterDivisorClass : int32_t {
    DivisorOne = 0,         // divisor 1: the sum itself
    DivisorShift = 1,       // 2, 4, 8, ... 2^30: an arithmetic shift
    DivisorReciprocal = 2,  // everything else, every negative divisor included
};

struct FilterDivisorPlan {
    FilterDivisorClass divisorClass;
    int32_t shift;     // log2(divisor) for DivisorShift, else 0
    int32_t roundAdd;  // added before the shift: 1 for DivisorShift (not half the divisor), else 0
    float reciprocal;  // 1.0 / divisor in double, rounded to single, for DivisorReciprocal; else 1.0
};

// divisor must not be 0.
FilterDivisorPlan filterDivisorPlan(int32_t divisor);

}  // namespace kelvor
