// Saturating conversions of the super-sampling plan. Any positive factor is accepted, so a
// reciprocal can be as large as 1 / (smallest subnormal) = infinity: every double that becomes an
// integer goes through these helpers, which clamp in floating point before converting (a plain
// conversion of an out-of-range double is undefined behaviour).
#pragma once

#include <cstdint>

namespace kelvor {

// Whole-row and whole-column counts, for loops and positions. 2^61 is far beyond any region
// (regions are below 2^31 pixels a side), and the sum of two such counts still fits a signed
// 64-bit integer. The weight of a footprint's replicated part is taken from the exact double
// instead, so a saturated count never shrinks a footprint.
inline constexpr int64_t kMaxSuperCount = int64_t{1} << 61;

// A non-negative count from a double: NaN and negatives give 0, large values kMaxSuperCount.
// The conversion truncates a value below 2^61: on 32-bit x86 an x87 fistp/fisttp, which the
// compiler runs with its own truncating rounding control (or fisttp, which always truncates),
// exact whatever the caller's x87 control word.
inline int64_t superCount(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 0x1p61) return kMaxSuperCount;
    return static_cast<int64_t>(v);
}

// a + b for counts in [0, kMaxSuperCount]; the sum saturates at kMaxSuperCount.
inline int64_t addSuperCounts(int64_t a, int64_t b) {
    const int64_t s = a + b;
    return s < kMaxSuperCount ? s : kMaxSuperCount;
}

}  // namespace kelvor
