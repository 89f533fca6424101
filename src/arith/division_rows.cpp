// Row kernels of the two divisions.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "arith/block_rows.h"
#include "arith/division.h"
#include "arith/round_even_sat.h"
#include "arith/scale_rule.h"

namespace kelvor {
namespace {

constexpr float kPlusInf = std::numeric_limits<float>::infinity();
constexpr float kMinusInf = -std::numeric_limits<float>::infinity();
// The quiet NaN with the sign bit set that a zero or NaN dividend over a zero divisor stores.
constexpr float kZeroOverZero = std::bit_cast<float>(uint32_t{0xFFC00000u});
constexpr uint32_t kOneBits = std::bit_cast<uint32_t>(1.0f);
constexpr ptrdiff_t kFloatBytes = sizeof(float);

// One block of the float division; returns nonzero when a divisor was +0, -0 or a NaN.
// Every lane divides, so the substitute lanes divide by 1 instead of their divisor: that keeps
// the division from raising the divide-by-zero or invalid flag for an element whose result is
// a substitute anyway. The arrays are the driver's locals and never overlap.
int32_t divideBlock(const float* __restrict divisor, const float* __restrict dividend, float* __restrict out) {
    int32_t substituted = 0;
    for (ptrdiff_t k = 0; k < kArithBlock; ++k) {
        const float d = divisor[k];
        const float n = dividend[k];
        const bool usable = (d < 0.0f) | (d > 0.0f);  // false for both zeros and for NaN
        // The divisor or 1.0f, chosen by a bit mask rather than a select: a select lets the
        // compiler rewrite n / 1.0f as n on one branch, and a branch around a division cannot
        // become vector code.
        const uint32_t keep = 0u - uint32_t{usable};
        const float safeDivisor =
            std::bit_cast<float>((std::bit_cast<uint32_t>(d) & keep) | (kOneBits & ~keep));
        const float quotient = n / safeDivisor;  // float division: rounded once, to single precision
        const bool positive = n > 0.0f;  // both false for a zero or NaN dividend
        const bool negative = n < 0.0f;
        float substitute = negative ? kMinusInf : kZeroOverZero;
        substitute = positive ? kPlusInf : substitute;
        out[k] = std::bit_cast<float>((std::bit_cast<uint32_t>(quotient) & keep) |
                                      (std::bit_cast<uint32_t>(substitute) & ~keep));
        substituted |= int32_t{!usable};
    }
    return substituted;
}

}  // namespace

// Blocks as in block_rows.h; the partial last block pads its divisors with 1 so the padding
// never counts as a zero divisor.
Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    const auto* inD = reinterpret_cast<const unsigned char*>(divisor);
    const auto* inN = reinterpret_cast<const unsigned char*>(dividend);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    float d[kArithBlock];
    float n[kArithBlock];
    float q[kArithBlock];
    int32_t substituted = 0;
    ptrdiff_t i = 0;
    for (; width - i >= kArithBlock; i += kArithBlock) {
        std::memcpy(d, inD + i * kFloatBytes, sizeof d);
        std::memcpy(n, inN + i * kFloatBytes, sizeof n);
        substituted |= divideBlock(d, n, q);
        std::memcpy(out + i * kFloatBytes, q, sizeof q);
    }
    if (i < width) {
        const size_t rest = size_t(width - i) * sizeof(float);
        std::fill(d, d + kArithBlock, 1.0f);
        std::fill(n, n + kArithBlock, 0.0f);
        std::memcpy(d, inD + i * kFloatBytes, rest);
        std::memcpy(n, inN + i * kFloatBytes, rest);
        substituted |= divideBlock(d, n, q);
        std::memcpy(out + i * kFloatBytes, q, rest);
    }
    return substituted ? StatusDivideByZeroWarning : StatusOk;
}

// One reciprocal per row, then exact scaling by the power of two: ldexp moves the exponent only,
// and with |r| in [2^-15, 1] and the power in [2^-15, 2^30], s stays a normal double. Then one
// double product per pixel.
// roundEvenSat16s wants |y| < 2^31 - 1, but |x * s| reaches 2^45 for large powers. Pixels are
// therefore first limited to +-limit, limit = ceil(|value| * 2^(16 + scaleFactor)) (exact: a
// 16-bit integer times a power of two), at most 32768. For |x| >= limit the exact quotient
// |x / value| * 2^-scaleFactor is at least 65536, and its double product is within a few ulps of
// that, so it saturates by its sign; +-limit has the same sign and saturates the same way. And
// |limit * s| <= (65536 |value| 2^scaleFactor + 1) |s| <= 65536 + 2^30 keeps the bound.
void divC16sRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width, ScaleFactor scaleFactor) {
    const double r = 1.0 / double(value);
    const double s = std::ldexp(r, -scaleFactor);
    const double exactLimit = std::ceil(std::ldexp(std::fabs(double(value)), 16 + scaleFactor));
    const int32_t limit = static_cast<int32_t>(std::min(exactLimit, 32768.0));
    // The limits as 16-bit values, so the clamp is a 16-bit min/max: a limit of 32768 clamps
    // nothing, and [-32768, 32767] says the same.
    const auto lo = static_cast<int16_t>(std::max(-limit, int32_t{-32768}));
    const auto hi = static_cast<int16_t>(std::min(limit, int32_t{32767}));
    mapRow(src, dst, width, [s, lo, hi](int16_t x) {
        const int16_t limited = x < lo ? lo : (x > hi ? hi : x);
        return roundEvenSat16s(double(limited) * s);
    });
}

// sign(x) * sign(value) * 2^15 saturates to 32767 or -32768, and 0 stays 0.
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width) {
    const int32_t valueSign = value > 0 ? 1 : -1;
    mapRow(src, dst, width, [valueSign](int16_t x) {
        return saturate<int16_t>(std::clamp(int32_t{x}, -1, 1) * valueSign * 32768);
    });
}

}  // namespace kelvor
