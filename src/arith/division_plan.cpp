// The plan of the constant division: which kernel kind gives roundEvenSat16s's results for a
// divisor and scale factor, and the constants it needs. Computed once per call.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "arith/division.h"

namespace kelvor {
namespace {

// The largest double below 1/2, 1/2 - 2^-54.
constexpr double kBelowHalf = 0x1.fffffffffffffp-2;

// The pixel x in [lo, hi] whose product x * s is exactly `target`, if there is one. The products
// of neighbouring pixels differ by |s| >= 2^-30, far more than the spacing of doubles near 1/2
// (2^-54), so at most one pixel qualifies, and it lies within 2^-25 of target / s: the integers
// next to the (rounded) quotient are the only candidates.
bool pixelWithProduct(double s, double target, int16_t lo, int16_t hi, int16_t& pixel) {
    const double near = std::floor(target / s);
    for (double k = near - 1; k <= near + 2; k += 1) {
        if (k < lo || k > hi) continue;
        if (k * s == target) {
            pixel = static_cast<int16_t>(k);
            return true;
        }
    }
    return false;
}

}  // namespace

// One reciprocal, then exact scaling by the power of two: ldexp moves the exponent only, and
// with |r| in [2^-15, 1] and the power in [2^-15, 2^30], s stays a normal double.
//
// The plan's arithmetic is SSE2 double precision under the division's floating-point guard. The
// C library calls (ldexp, ceil, floor, fabs) may use the x87 unit on 32-bit builds; each of them
// returns an exactly representable value (a power-of-two scaling in the normal range, an
// integer), so the x87 precision and rounding control cannot change it, and no integer here
// is wider than 32 bits.
//
// roundEvenSat16s wants |y| < 2^31 - 1, but |x * s| reaches 2^45 for large powers. Pixels are
// therefore first limited to +-limit, limit = ceil(|value| * 2^(16 + scaleFactor)) (exact: a
// 16-bit integer times a power of two), at most 32768. For |x| >= limit the exact quotient
// |x / value| * 2^-scaleFactor is at least 65536, and its double product is within a few ulps of
// that, so it saturates by its sign; +-limit has the same sign and saturates the same way. And
// |limit * s| <= (65536 |value| 2^scaleFactor + 1) |s| <= 65536 + 2^30 keeps the bound. The
// limits are kept as 16-bit values: a limit of 32768 limits nothing, and [-32768, 32767] says
// the same.
//
// Which kind of kernel gives these results fastest (see DivCPlan):
//
// PowerOfTwo. For |value| = 2^a, s = +-2^e with e = -a - scaleFactor, and x * s is exact, so
// roundEvenSat16s(x * s) is the exact value rounded to nearest even and saturated (the pair
// +-0.49999999999999994 needs 54 fraction bits and is never such a product): the Sfs scale rule
// of +-x with scale factor -e. Pixels beyond the limits saturate either way, so they are not
// limited.
//
// Single. No quotient q = x / value * 2^-scaleFactor is a half-integer when value is odd and
// scaleFactor <= 0 (2q = 2x * 2^n / value would be an odd integer, n = -scaleFactor, but an odd
// value does not divide an even number into an odd one), and then every q lies at least
// 1/(2|value|) from the nearest half-integer. The double product lies within |q| * 2^-52 of q,
// far inside that margin, so roundEvenSat16s gives q's nearest integer (and no product is
// +-0.49999999999999994, which would need q = 1/2). The single-precision product of the limited
// pixel and sSingle = fl(s) lies within |q| * 2^-22.9 of q. For scaleFactor 0, |q| <= 32768 /
// |value| puts that within 2^-7.9 / |value|, inside the margin; for scaleFactor < 0 the results
// that do not saturate have |q| <= 32768, within 2^-7.9 of their integer's neighbourhood,
// inside the margin while |value| < 64 (2^-7.9 < 1 / 128); quotients beyond 32768 in magnitude
// saturate whichever way the error goes. So the single-precision product, rounded to nearest
// even, gives the same integer.
//
// Double. The kernels round the double product with the processor's conversion, to nearest with
// ties to even (the division runs under the default floating-point environment). That is roundEvenSat16s except for y = +-0.49999999999999994: for |y| >= 1/2,
// y +- 1/2 is exact or, where it enters the next binade, rounds without reaching the next
// integer, so the truncation of step 3 gives the half-away rounding and step 4 moves exact
// halves to even; for |y| < 1/2 the sum lies in [1/2, 1) and truncates to 0, except that it
// rounds up to 1 for |y| = 1/2 - 2^-54 alone (the sum is then the midpoint of 1 - 2^-53 and 1).
// Saturation by the pack after rounding equals step 1's before it (rounding never crosses 32767
// or -32768 the wrong way). So the plan names the pixels whose product is +-(1/2 - 2^-54), and
// the kernel moves exactly those results from 0 to +-1.
DivCPlan planDivC(int16_t value, ScaleFactor scaleFactor) {
    DivCPlan p{};
    const double r = 1.0 / double(value);
    p.s = std::ldexp(r, -scaleFactor);
    p.sSingle = static_cast<float>(p.s);  // rounded to single precision
    const double exactLimit = std::ceil(std::ldexp(std::fabs(double(value)), 16 + scaleFactor));
    const int32_t limit = static_cast<int32_t>(std::min(exactLimit, 32768.0));
    p.lo = static_cast<int16_t>(std::max(-limit, int32_t{-32768}));
    p.hi = static_cast<int16_t>(std::min(limit, int32_t{32767}));
    const uint32_t magnitude = value < 0 ? uint32_t(-int32_t{value}) : uint32_t(value);
    if ((magnitude & (magnitude - 1)) == 0) {
        const int32_t e = -std::countr_zero(magnitude) - scaleFactor;  // -30 < e < 31
        p.kind = DivCKind::PowerOfTwo;
        p.negate = value < 0;
        p.shift = e == 0   ? ScaleStep{ScalePath::Exact, 0}
                  : e < 0  ? ScaleStep{ScalePath::RoundShift, -e}
                  : e < 16 ? ScaleStep{ScalePath::ShiftUp, e}
                           : ScaleStep{ScalePath::SignOnly, 0};  // |x| * 2^16 saturates every x != 0
        return p;
    }
    if ((magnitude & 1) != 0 && (scaleFactor == 0 || (scaleFactor < 0 && magnitude < 64))) {
        p.kind = DivCKind::Single;
        return p;
    }
    p.kind = DivCKind::Double;
    p.hasHalfUp = pixelWithProduct(p.s, kBelowHalf, p.lo, p.hi, p.halfUp);
    p.hasHalfDown = pixelWithProduct(p.s, -kBelowHalf, p.lo, p.hi, p.halfDown);
    return p;
}

}  // namespace kelvor
