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

// The float division, in one or two passes over a row.
//
// Lanes whose divisor is +-0 or a NaN divide by 1 instead, so the division raises no
// divide-by-zero or invalid flag for an element whose result is a substitute anyway; their
// quotient is then the dividend itself (n / 1 = n, a NaN stays a NaN), which keeps the class the
// substitute depends on: +inf for a positive dividend, -inf for a negative one, the NaN
// 0xFFC00000 for a zero or NaN dividend.

template <class V> typename V::F substitutes(typename V::F n) {
    const typename V::F signedInfinity = V::orF(V::andF(n, V::setBitsF(0x80000000u)), V::setBitsF(0x7F800000u));
    return V::selectF(V::nonZeroF(n), signedInfinity, V::setBitsF(0xFFC00000u));
}

// Quotients only, substituted lanes left holding their dividend; returns the mask of lanes that
// divided by their own divisor.
template <class V> typename V::F divideOrKeep(const void* divisor, const void* dividend, void* out) {
    const typename V::F d = V::loadF(divisor), usable = V::nonZeroF(d);
    V::storeF(out, V::divF(V::loadF(dividend), V::selectF(usable, d, V::setF(1.0f))));
    return usable;
}

// The substitutes into such a vector, after it was stored.
template <class V> void substituteKept(const void* divisor, void* q) {
    const typename V::F kept = V::loadF(q);
    V::storeF(q, V::selectF(V::nonZeroF(V::loadF(divisor)), kept, substitutes<V>(kept)));
}

// Both at once, for a row whose divisors the quotients would overwrite.
template <class V> typename V::F divideVector(const void* divisor, const void* dividend, void* out) {
    const typename V::F d = V::loadF(divisor), usable = V::nonZeroF(d);
    const typename V::F q = V::divF(V::loadF(dividend), V::selectF(usable, d, V::setF(1.0f)));
    V::storeF(out, V::selectF(usable, q, substitutes<V>(q)));
    return usable;
}

// step(divisor, dividend, out) over the whole vectors of a row and, through local copies, its
// partial last vector, whose padding divides 0 by 1; returns the AND of the masks.
template <class V, class Step>
typename V::F divisionPass(const unsigned char* d, const unsigned char* n, unsigned char* out, ptrdiff_t bytes,
                           Step step) {
    typename V::F allUsable = V::setBitsF(0xFFFFFFFFu);
    ptrdiff_t i = 0;
    for (; bytes - i >= V::kBytes; i += V::kBytes) allUsable = V::andF(allUsable, step(d + i, n + i, out + i));
    if (i < bytes) {
        const size_t rest = size_t(bytes - i);
        float td[V::kBytes / 4], tn[V::kBytes / 4] = {}, tq[V::kBytes / 4];
        for (float& v : td) v = 1.0f;
        std::memcpy(td, d + i, rest);
        std::memcpy(tn, n + i, rest);
        std::memcpy(tq, out + i, rest);
        allUsable = V::andF(allUsable, step(td, tn, tq));
        std::memcpy(out + i, tq, rest);
    }
    return allUsable;
}

// Usually one pass: quotients with the substituted lanes kept, and only in a row that had a zero
// or NaN divisor a second pass that puts the substitutes in. When the divisor row and the
// destination row share bytes, the first pass would overwrite divisors the second one needs, so
// such a row takes the single pass that does both.
template <class V> Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    const auto* d = reinterpret_cast<const unsigned char*>(divisor);
    const auto* n = reinterpret_cast<const unsigned char*>(dividend);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const ptrdiff_t bytes = ptrdiff_t(width) * ptrdiff_t(sizeof(float));
    const uintptr_t dAt = reinterpret_cast<uintptr_t>(d), outAt = reinterpret_cast<uintptr_t>(out);
    const bool shared = dAt < outAt + uintptr_t(bytes) && outAt < dAt + uintptr_t(bytes);
    if (shared) {
        const auto both = [](const void* dv, const void* nv, void* q) { return divideVector<V>(dv, nv, q); };
        return V::allSetF(divisionPass<V>(d, n, out, bytes, both)) ? StatusOk : StatusDivideByZeroWarning;
    }
    const auto keep = [](const void* dv, const void* nv, void* q) { return divideOrKeep<V>(dv, nv, q); };
    if (V::allSetF(divisionPass<V>(d, n, out, bytes, keep))) return StatusOk;
    divisionPass<V>(d, out, out, bytes, [](const void* dv, const void*, void* q) {
        substituteKept<V>(dv, q);
        return V::setBitsF(0xFFFFFFFFu);
    });
    return StatusDivideByZeroWarning;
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

template <class V> struct LimitedPixels {
    typename V::I lo, hi;
    Wide<V> operator()(typename V::I x) const { return widen16s<V>(V::min16(V::max16(x, lo), hi)); }
};

// Single: single-precision products rounded to nearest even, saturated by the pack.
template <class V> struct DivideSingle {
    LimitedPixels<V> limit;
    typename V::F s;
    typename V::I operator()(typename V::I x) const {
        const Wide<V> v = limit(x);
        return V::pack32To16(V::mulRound32F(v.low, s), V::mulRound32F(v.high, s));
    }
};

// Double: double products rounded to nearest even and saturated by the pack, then the pixels
// whose product is +-0.49999999999999994 moved from 0 to +-1 (an equal lane is all ones, -1).
template <class V> struct DivideDouble {
    LimitedPixels<V> limit;
    typename V::D s;
    typename V::I up, down, upOn, downOn;
    typename V::I operator()(typename V::I x) const {
        const typename V::I limited = V::min16(V::max16(x, limit.lo), limit.hi);
        const Wide<V> v = widen16s<V>(limited);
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

template <class V>
void divC16sRow(const DivCPlan& p, const int16_t* src, int16_t* dst, int32_t width) {
    const LimitedPixels<V> limit{V::set16(p.lo), V::set16(p.hi)};
    switch (p.kind) {
        case DivCKind::PowerOfTwo:
            return withPath<V>(p.shift, [&](auto path) {
                mapRow16s<V>(src, dst, width, DivideByPowerOfTwo<V, decltype(path)>{path, p.negate});
            });
        case DivCKind::Single:
            return mapRow16s<V>(src, dst, width, DivideSingle<V>{limit, V::setF(p.sSingle)});
        case DivCKind::Double:
            return mapRow16s<V>(src, dst, width,
                                DivideDouble<V>{limit, V::setD(p.s), V::set16(p.halfUp), V::set16(p.halfDown),
                                                V::set16(p.hasHalfUp ? -1 : 0), V::set16(p.hasHalfDown ? -1 : 0)});
    }
}

}  // namespace kelvor::vec
