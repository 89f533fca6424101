// Plain per-element models of the arithmetic exports, written from the rules rather than from
// the library's code: exact 64-bit integers for the scaled operations, the documented double
// steps with ordinary branches for the constant division, and double division for the float
// division. They work on views into byte buffers, so a model can run on a snapshot of a test
// image's whole allocation with exactly the addressing the library uses (overlapping rows
// included), and the result can be compared with the live allocation byte for byte.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ref {

// Element (x, y) of an image whose origin is `origin` and whose rows are `step` bytes apart.
template <typename T> struct View {
    unsigned char* origin;
    int32_t step;
    T get(int32_t x, int32_t y) const {
        T v;
        std::memcpy(&v, at(x, y), sizeof v);
        return v;
    }
    void set(int32_t x, int32_t y, T v) const { std::memcpy(at(x, y), &v, sizeof v); }
    unsigned char* at(int32_t x, int32_t y) const {
        return origin + ptrdiff_t(y) * step + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
    }
};

// v * 2^-sf rounded to nearest, ties to even, for |v| < 2^31 and any sf.
inline int64_t scaleExact(int64_t v, int64_t sf) {
    if (sf <= 0) {
        // Beyond a shift of 32 every nonzero v is far outside any element range already, so a
        // larger shift saturates the same way.
        const int64_t n = std::min<int64_t>(-sf, 32);
        return v * (int64_t{1} << n);
    }
    if (sf >= 62) return 0;  // |v| / 2^62 < 1/2
    const int64_t d = int64_t{1} << sf;
    int64_t q = v / d;
    int64_t r = v % d;
    if (r < 0) {  // floor division
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
    return q;
}

inline int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

template <typename T> T scaleAndSaturate(int64_t v, int64_t sf) {
    return T(clamp64(scaleExact(v, sf), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The documented rounding of the constant division, step by step.
inline int16_t roundEvenSat16s(double y) {
    if (y >= 32767.0) return 32767;
    if (y <= -32768.0) return -32768;
    const double a = y > 0 ? y + 0.5 : y - 0.5;
    int32_t t = int32_t(a);
    if (t % 2 != 0) {
        const double half = t > 0 ? t - 0.5 : t + 0.5;
        if (y == half) t = int32_t(y > 0 ? y - 0.5 : y + 0.5);
    }
    return int16_t(t);
}

// x / value * 2^-sf: the double product of x and 1.0 / value, scaled by the power of two
// afterwards (exact in the normal range; beyond it ldexp gives infinity or a value that rounds
// to 0, which is the limit the rule has there). Exponents are limited to +-2000, past which
// ldexp saturates anyway.
inline int16_t divC(int16_t x, int16_t value, int64_t sf) {
    const int64_t e = std::clamp<int64_t>(-sf, -2000, 2000);
    return roundEvenSat16s(std::ldexp(double(x) * (1.0 / double(value)), int(e)));
}

inline constexpr uint32_t kZeroOverZeroBits = 0xFFC00000u;

// n / d in single precision; substitutes for a zero or NaN divisor. The double quotient rounded
// to float is the correctly rounded float quotient (53 >= 2 * 24 + 2 bits).
inline float div32f(float n, float d) {
    if (d == 0.0f || std::isnan(d)) {
        if (n > 0) return std::numeric_limits<float>::infinity();
        if (n < 0) return -std::numeric_limits<float>::infinity();
        return std::bit_cast<float>(kZeroOverZeroBits);
    }
    const float q = float(double(n) / double(d));
    // An invalid quotient (infinity by infinity) is the NaN an x86 division makes, 0xFFC00000, on
    // every processor; a NaN dividend comes through as it is.
    if (std::isnan(q) && !std::isnan(n)) return std::bit_cast<float>(kZeroOverZeroBits);
    return q;
}

}  // namespace ref
