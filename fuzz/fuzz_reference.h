// Plain element rules for the exports whose results the harness checks exactly: the mathematical
// scale-factor rule of the Sfs operations, the constant division's documented steps and the
// element rules of the conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kelvorfuncs.h"

namespace fuzz {

inline int64_t saturate(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// v * 2^-scaleFactor rounded to nearest, ties to even, exactly (before saturation). |v| < 2^31.
inline int64_t scaleRule(int64_t v, int32_t scaleFactor) {
    if (scaleFactor == 0) return v;
    if (scaleFactor > 0) {
        if (scaleFactor > 32) return 0;  // |v| / 2^sf < 1/2
        const int64_t d = int64_t{1} << scaleFactor;
        int64_t q = v >= 0 ? v / d : -((-v + d - 1) / d);  // floor
        const int64_t r = v - q * d;
        const int64_t half = d / 2;
        if (r > half || (r == half && (q & 1) != 0)) ++q;
        return q;
    }
    const int64_t n = -int64_t{scaleFactor};
    if (v == 0) return 0;
    if (n >= 32) return v > 0 ? int64_t{1} << 40 : -(int64_t{1} << 40);  // saturates either way
    return v * (int64_t{1} << n);
}

inline int16_t sfs16s(int64_t v, int32_t scaleFactor) { return int16_t(saturate(scaleRule(v, scaleFactor), -32768, 32767)); }
inline uint8_t sfs8u(int64_t v, int32_t scaleFactor) { return uint8_t(saturate(scaleRule(v, scaleFactor), 0, 255)); }

// Double to 16 bits: half away from zero, then an exact half taken back to the even neighbour.
inline int16_t roundEvenSat16s(double y) {
    if (y >= 32767.0) return 32767;
    if (y <= -32768.0) return -32768;
    const double a = y > 0 ? y + 0.5 : y - 0.5;
    int32_t t = int32_t(a);
    if ((t & 1) != 0) {
        const bool half = t > 0 ? y == double(t) - 0.5 : y == double(t) + 0.5;
        if (half) t = int32_t(y > 0 ? y - 0.5 : y + 0.5);
    }
    return int16_t(t);
}

// The constant division: x * (1 / value) * 2^-scaleFactor in double, then roundEvenSat16s; every
// result is 0 from scale factor 16 on and saturates by its sign from -31 down.
inline int16_t divC16s(int16_t x, int16_t value, int32_t scaleFactor) {
    if (scaleFactor >= 16) return 0;
    const bool negative = (x < 0) != (value < 0);
    if (scaleFactor <= -31) return x == 0 ? 0 : negative ? -32768 : 32767;
    const double s = std::ldexp(1.0 / double(value), -scaleFactor);
    return roundEvenSat16s(double(x) * s);
}

inline uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
inline float floatOf(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

}  // namespace fuzz
