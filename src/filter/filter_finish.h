// The finishing rules of both filters on one window sum, in scalar form: the shared walk
// (filter_window.h) applies them per pixel, and every vector version gives the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

inline int32_t signedSum(uint32_t bits) { return static_cast<int32_t>(bits); }  // modular since C++20

// 8-bit, divisor 1: T clamped to 0..255.
struct FinishOne {
    Nuqi8u operator()(uint32_t bits) const {
        return static_cast<Nuqi8u>(std::clamp(signedSum(bits), int32_t{0}, int32_t{255}));
    }
};

// 8-bit, divisor 2^shift: 0 for T <= 0, else (T + 1) >> shift, at most 255. The rounding
// constant is 1 whatever the divisor, so only divisor 2 rounds halves up; 4 and above round up
// only from (divisor - 1) / divisor (T = 6 over 4 gives 1, T = 7 gives 2). Clamping T at 0 first
// covers T <= 0, since (0 + 1) >> shift is 0 for every shift >= 1. T + 1 reaches 2^31 for
// T = 2^31 - 1, past int32_t, so it is formed unsigned, where 0 .. 2^31 is exact.
struct FinishShift {
    int32_t shift;
    int32_t roundAdd;
    Nuqi8u operator()(uint32_t bits) const {
        const auto t = static_cast<uint32_t>(std::max(signedSum(bits), int32_t{0}));
        return static_cast<Nuqi8u>(std::min((t + static_cast<uint32_t>(roundAdd)) >> shift, uint32_t{255}));
    }
};

// 8-bit, any other divisor: v = T x single(1 / divisor) in double; 0 for v <= 0, else v + 0.5
// truncated, at most 255 (positive values round half up). Raising v + 0.5 to at least 0.5
// gives 0 for every v <= 0 and leaves every v > 0 alone, without a branch. The clamp to 255 is
// applied in double before the conversion: v reaches 2^31 (divisor -1, T = -2^31), beyond
// int32_t.
struct FinishReciprocal {
    double reciprocal;
    Nuqi8u operator()(uint32_t bits) const {
        const double v = static_cast<double>(signedSum(bits)) * reciprocal;
        double r = v + 0.5;
        r = r > 0.5 ? r : 0.5;
        r = r < 255.0 ? r : 255.0;
        return static_cast<Nuqi8u>(static_cast<int32_t>(r));
    }
};

// 16-bit: half away from zero, then saturation: r = a + 0.5 for a > 0, a - 0.5 for a < 0.
// Adding copysign(0.5, a) is that rule without a branch; for a = +-0 it gives +-0.5, which
// truncates to 0 as the rule wants. r is clamped to -32768..32767 in double before the
// conversion, which then truncates toward zero (r above 32767 but below 32768 truncates to
// 32767 either way).
struct FinishRoundSat16s {
    Nuqi16s operator()(double a) const {
        double r = a + std::copysign(0.5, a);
        r = r < 32767.0 ? r : 32767.0;
        r = r > -32768.0 ? r : -32768.0;
        return static_cast<Nuqi16s>(static_cast<int32_t>(r));
    }
};

}  // namespace kelvor
