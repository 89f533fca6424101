// The two divisions as vector code over an instruction-set wrapper V (simd_sse2.h,
// simd_avx2.h, simd_portable.h), instantiated by division_rows_baseline.cpp and
// division_rows_avx2.cpp. As in
// scaled_vectors.h, the last, partial vector of a row goes through a padded local copy, and a
// vector is read completely before it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/division.h"
#include "arith/scaled_vectors.h"
#include "kelvorfuncs.h"

namespace kelvor::vec {

// The float division.
//
// Lanes whose divisor is +-0 or a NaN divide by 1 instead, and their quotient, the dividend
// itself (n / 1 = n, a NaN stays a NaN), keeps the class the substitute depends on: +inf for a
// positive dividend, -inf for a negative one, the NaN 0xFFC00000 for a zero or NaN dividend.

template <class V> typename V::F substitutes(typename V::F n) {
    const typename V::F signedInfinity = V::orF(V::andF(n, V::setBitsF(0x80000000u)), V::setBitsF(0x7F800000u));
    return V::selectF(V::nonZeroF(n), signedInfinity, V::setBitsF(0xFFC00000u));
}

// One vector of quotients with the substitutes in; returns the mask of lanes that divided by
// their own divisor. The divisor and the dividend are read before the quotient is stored.
template <class V> typename V::F divideVector(const void* divisor, const void* dividend, void* out) {
    const typename V::F d = V::loadF(divisor), usable = V::nonZeroF(d);
    const typename V::F q = V::divF(V::loadF(dividend), V::selectF(usable, d, V::setF(1.0f)));
    V::storeF(out, V::selectF(usable, q, substitutes<V>(q)));
    return usable;
}

// Vectors per block of the fast path.
inline constexpr ptrdiff_t kDivisionBlock = 4;

// The division is bound by the throughput of the divider, which shares its ports with the other
// floating-point operations, so the common row (no zero or NaN divisor) is divided in blocks of
// kDivisionBlock vectors: their divisors are checked together, and a block whose divisors are
// all usable divides by them directly, with no selection per vector. The check multiplies the
// divisors in pairs: a product that is neither zero nor a NaN proves both factors nonzero and
// not NaN (a zero factor gives 0, or a NaN with an infinite one; a NaN factor gives a NaN). A
// product that underflows to 0 only sends its block to the careful path, whose results are the
// same. (The products' flags, like every flag the call raises, vanish with the guard that
// restores the caller's environment.) A block with a zero or NaN divisor, the vectors after the
// last block, and the partial last vector (through local copies whose padding divides 0 by 1)
// take divideVector.
//
// Every vector is read before it is written. The blocks read their divisors before storing any
// quotient, so they are used only where the destination row shares no byte with the divisor
// row; such a row (the divisor image passed as the destination, say) is divided vector by
// vector, each vector's quotients stored before the next vector's operands are read, as the
// dividend row may be the destination row in either case.
template <class V> Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    using F = typename V::F;
    const auto* d = reinterpret_cast<const unsigned char*>(divisor);
    const auto* n = reinterpret_cast<const unsigned char*>(dividend);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const ptrdiff_t bytes = ptrdiff_t(width) * ptrdiff_t(sizeof(float));
    const uintptr_t dAt = reinterpret_cast<uintptr_t>(d), outAt = reinterpret_cast<uintptr_t>(out);
    const bool shared = dAt < outAt + uintptr_t(bytes) && outAt < dAt + uintptr_t(bytes);
    constexpr ptrdiff_t kBlockBytes = kDivisionBlock * V::kBytes;
    F allUsable = V::setBitsF(0xFFFFFFFFu);
    ptrdiff_t i = 0;
    if (!shared) {
        for (; bytes - i >= kBlockBytes; i += kBlockBytes) {
            const F d0 = V::loadF(d + i), d1 = V::loadF(d + i + V::kBytes);
            const F d2 = V::loadF(d + i + 2 * V::kBytes), d3 = V::loadF(d + i + 3 * V::kBytes);
            const F usable = V::andF(V::nonZeroF(V::mulF(d0, d1)), V::nonZeroF(V::mulF(d2, d3)));
            if (V::allSetF(usable)) {
                V::storeF(out + i, V::divF(V::loadF(n + i), d0));
                V::storeF(out + i + V::kBytes, V::divF(V::loadF(n + i + V::kBytes), d1));
                V::storeF(out + i + 2 * V::kBytes, V::divF(V::loadF(n + i + 2 * V::kBytes), d2));
                V::storeF(out + i + 3 * V::kBytes, V::divF(V::loadF(n + i + 3 * V::kBytes), d3));
                continue;
            }
            for (ptrdiff_t at = i; at < i + kBlockBytes; at += V::kBytes)
                allUsable = V::andF(allUsable, divideVector<V>(d + at, n + at, out + at));
        }
    }
    for (; bytes - i >= V::kBytes; i += V::kBytes) allUsable = V::andF(allUsable, divideVector<V>(d + i, n + i, out + i));
    if (i < bytes) {
        const size_t rest = size_t(bytes - i);
        float td[V::kBytes / 4], tn[V::kBytes / 4] = {}, tq[V::kBytes / 4];
        for (float& v : td) v = 1.0f;
        std::memcpy(td, d + i, rest);
        std::memcpy(tn, n + i, rest);
        allUsable = V::andF(allUsable, divideVector<V>(td, tn, tq));
        std::memcpy(out + i, tq, rest);
    }
    return V::allSetF(allUsable) ? StatusOk : StatusDivideByZeroWarning;
}

// The constant division's kinds (DivCPlan in division.h), one vector of 16-bit pixels each.

// PowerOfTwo: the pixel (negated for a negative value, in 32 bits, so -(-32768) is exact) through
// the scale path of the exact product.
template <class V, class Path> struct DivideByPowerOfTwo {
    Path path;
    bool negate;
    typename V::I operator()(typename V::I x) const {
        Wide<V> v = widen16s<V>(x);
        if (negate) v = {V::sub32(V::zero(), v.low), V::sub32(V::zero(), v.high)};
        return path(v);
    }
};

// The pixels limited to [lo, hi] (division.h); a plan whose limits are the whole 16-bit range
// (every Single plan with scaleFactor 0, for one) skips the two instructions.
template <class V, bool kLimited> struct LimitedPixels {
    typename V::I lo, hi;
    typename V::I operator()(typename V::I x) const { return kLimited ? V::min16(V::max16(x, lo), hi) : x; }
};

// Each pixel times 2^16, one per 32-bit lane: the pixel in the upper half of the lane, zeros in
// the lower, in the order of the unpacks. Converted to float or double it is exact (16
// significant bits), and the kernels multiply it by the factor taken 2^16 smaller, which is
// exact too (the factors of the Single and Double plans are at least 2^-30 in magnitude, so the
// smaller one stays a normal number). The product is then exactly the pixel times the factor,
// rounded the same way, and no shift is needed to sign-extend the pixel first.
template <class V> Wide<V> pixelsTimes2To16(typename V::I x) {
    return {V::unpackLow16(V::zero(), x), V::unpackHigh16(V::zero(), x)};
}
inline constexpr float kTwoToMinus16f = 0x1p-16f;
inline constexpr double kTwoToMinus16 = 0x1p-16;

// Single: single-precision products rounded to nearest even, saturated by the pack.
template <class V, bool kLimited> struct DivideSingle {
    LimitedPixels<V, kLimited> limit;
    typename V::F s;  // sSingle * 2^-16
    typename V::I operator()(typename V::I x) const {
        const Wide<V> v = pixelsTimes2To16<V>(limit(x));
        return V::pack32To16(V::mulRound32F(v.low, s), V::mulRound32F(v.high, s));
    }
};

// Double: double products rounded to nearest even and saturated by the pack, then the pixels
// whose product is +-0.49999999999999994 moved from 0 to +-1 (an equal lane is all ones, -1).
template <class V, bool kLimited> struct DivideDouble {
    LimitedPixels<V, kLimited> limit;
    typename V::D s;  // s * 2^-16
    typename V::I up, down, upOn, downOn;
    typename V::I operator()(typename V::I x) const {
        const typename V::I limited = limit(x);
        const Wide<V> v = pixelsTimes2To16<V>(limited);
        const typename V::I rounded = V::pack32To16(V::mulRound32D(v.low, s), V::mulRound32D(v.high, s));
        const typename V::I plusOne = V::bitAnd(V::equal16(limited, up), upOn);
        const typename V::I minusOne = V::bitAnd(V::equal16(limited, down), downOn);
        return V::add16(V::sub16(rounded, plusOne), minusOne);
    }
};

// sign(x) * sign(value) * 2^15, saturated: 32767, -32768 or 0.
template <class V> struct SaturateBySign {
    bool negative;  // value < 0
    typename V::I operator()(typename V::I x) const {
        const typename V::I above = V::greater16(x, V::zero()), below = V::greater16(V::zero(), x);
        const typename V::I toMax = negative ? below : above, toMin = negative ? above : below;
        return V::bitOr(V::bitAnd(toMax, V::set16(32767)), V::bitAnd(toMin, V::set16(-32768)));
    }
};

template <class V, class Rule> void mapRow16s(const int16_t* src, int16_t* dst, int32_t width, Rule rule) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const ptrdiff_t bytes = ptrdiff_t(width) * 2;
    ptrdiff_t i = 0;
    for (; bytes - i >= V::kBytes; i += V::kBytes) V::store(out + i, rule(V::load(in + i)));
    if (i < bytes) {
        const size_t rest = size_t(bytes - i);
        unsigned char t[V::kBytes] = {};
        std::memcpy(t, in + i, rest);
        V::store(t, rule(V::load(t)));
        std::memcpy(out + i, t, rest);
    }
}

template <class V, bool kLimited> void divC16sRowLimited(const DivCPlan& p, const int16_t* src, int16_t* dst,
                                                         int32_t width) {
    const LimitedPixels<V, kLimited> limit{V::set16(p.lo), V::set16(p.hi)};
    if (p.kind == DivCKind::Single)
        return mapRow16s<V>(src, dst, width, DivideSingle<V, kLimited>{limit, V::setF(p.sSingle * kTwoToMinus16f)});
    mapRow16s<V>(src, dst, width,
                 DivideDouble<V, kLimited>{limit, V::setD(p.s * kTwoToMinus16), V::set16(p.halfUp),
                                           V::set16(p.halfDown), V::set16(p.hasHalfUp ? -1 : 0),
                                           V::set16(p.hasHalfDown ? -1 : 0)});
}

template <class V> void divC16sRow(const DivCPlan& p, const int16_t* src, int16_t* dst, int32_t width) {
    if (p.kind == DivCKind::PowerOfTwo)
        return withPath<V>(p.shift, [&](auto path) {
            mapRow16s<V>(src, dst, width, DivideByPowerOfTwo<V, decltype(path)>{path, p.negate});
        });
    if (p.lo == -32768 && p.hi == 32767) return divC16sRowLimited<V, false>(p, src, dst, width);
    divC16sRowLimited<V, true>(p, src, dst, width);
}

}  // namespace kelvor::vec
