// FilterConvolve_8u: the 8-bit kernel. The window sum T is a 32-bit two's-complement value
// (held in uint32_t, see filter_window.h); the divisor's class picks one of three rules, each a
// row loop of its own so that no pixel pays for the choice.
#include <algorithm>

#include "filter/filter_internal.h"
#include "filter/filter_window.h"

namespace kelvor {
namespace {

inline int32_t signedSum(uint32_t bits) { return static_cast<int32_t>(bits); }  // modular since C++20

// Divisor 1: T clamped to 0..255.
struct FinishOne {
    Nuqi8u operator()(uint32_t bits) const {
        return static_cast<Nuqi8u>(std::clamp(signedSum(bits), int32_t{0}, int32_t{255}));
    }
};

// Divisor 2^shift: 0 for T <= 0, else (T + 1) >> shift, at most 255. The rounding constant is 1
// whatever the divisor, so only divisor 2 rounds halves up; 4 and above round up only from
// (divisor - 1) / divisor (T = 6 over 4 gives 1, T = 7 gives 2). Clamping T at 0 first covers
// T <= 0, since (0 + 1) >> shift is 0 for every shift >= 1. T + 1 reaches 2^31 for T = 2^31 - 1,
// past int32_t, so it is formed unsigned, where 0 .. 2^31 is exact (as in any wider type).
struct FinishShift {
    int32_t shift;
    int32_t roundAdd;
    Nuqi8u operator()(uint32_t bits) const {
        const auto t = static_cast<uint32_t>(std::max(signedSum(bits), int32_t{0}));
        return static_cast<Nuqi8u>(std::min((t + static_cast<uint32_t>(roundAdd)) >> shift, uint32_t{255}));
    }
};

// Any other divisor: v = T x single(1 / divisor) in double; 0 for v <= 0, else v + 0.5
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

}  // namespace

void FilterConvolve_8u(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                       const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                       const FilterDivisorPlan& plan) {
    switch (plan.divisorClass) {
        case DivisorOne:
            filterRows(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor, FinishOne{});
            break;
        case DivisorShift:
            filterRows(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
                       FinishShift{plan.shift, plan.roundAdd});
            break;
        case DivisorReciprocal:
            filterRows(src, srcStep, dst, dstStep, roiSize, kernel, kernelSize, anchor,
                       FinishReciprocal{static_cast<double>(plan.reciprocal)});
            break;
    }
}

}  // namespace kelvor
