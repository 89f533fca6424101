// When the 16-bit filter's double sums are an integer kernel and a small correction in
// disguise. The coefficients are c = single(K * r) for the integer kernel K and r =
// single(1 / divisor). With 2^q the finest last bit among r and the nonzero c, every c is
// 2^q * (K * R + E) for the integer R = r / 2^q and a small integer E (the rounding of K * r to
// single, in units of 2^q). A window sum is then 2^q * (R * S1 + S2) with the integer sums
// S1 = sum of pixel * K and S2 = sum of pixel * E.
//
// The plan exists when K and E fit 16 bits with 32768 * sum |K| and 32768 * sum |E| below 2^31
// (so S1, S2 and every partial sum fit 32-bit lanes, and 16-bit pairs can be multiply-added),
// and 32768 * sum (|K| * |R| + |E|) < 2^53. The last bound makes the double walk exact: each of
// its products and partial sums is a multiple of 2^q below 2^53 * 2^q, so no addition rounds and
// the walk gives exactly 2^q * (R * S1 + S2). The same bound makes R * S1 + S2 exact in double
// (integers below 2^53, R a float times a power of two), and the scaling by 2^q is exact (the
// sums are 0 or at least 2^q, far from underflow). So the integer sums give the walk's bits,
// whatever the order of their additions. Kernels over 224 or 729 qualify; so do 3x3 or 5x5
// boxes over 9 or 25.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

inline constexpr int64_t kSplitPlanMaxCoefficients = 256;

struct FilterSplitPlan {
    int32_t unitExponent;                        // q
    double scale;                                // R = r / 2^q, an integer
    int16_t integer[kSplitPlanMaxCoefficients];  // K, row-major like the kernel
    int16_t residue[kSplitPlanMaxCoefficients];  // E
};

// Fills plan and returns true when the conditions above hold for the count = kW x kH integer
// coefficients, their float forms `scaled` and the float reciprocal r; returns false otherwise.
// Nothing is assumed about how `scaled` was formed: E is computed from it in 64-bit integers.
bool filterSplitPlan(const Nuqi32s* kernel, const float* scaled, int64_t count, float reciprocal,
                     FilterSplitPlan& plan);

}  // namespace kelvor
