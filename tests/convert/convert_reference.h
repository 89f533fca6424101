// Plain per-element models of the conversion, threshold and absolute-value rules, written
// straight from their definitions (no blocks, no tricks), and region drivers that apply them
// element by element through GuardedImage. The tests compare the library with these exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/guarded_image.h"

namespace ref {

inline int16_t convert8u16s(uint8_t v) { return int16_t(v); }

inline uint8_t convert16s8u(int16_t v) {
    if (v >= 255) return 255;
    if (v <= 0) return 0;
    return uint8_t(v);
}

inline float convert16s32f(int16_t v) { return float(v); }

// Saturation first; then, for mode 1, t = v + 0.5 (v >= 0) or v - 0.5 (v < 0) in double,
// r = t toward zero, and an odd r equal to t (v was an exact half) moves one step toward zero;
// any other mode drops the fraction.
inline int16_t convert32f16s(float v, int32_t roundMode) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f || std::isnan(v)) return -32768;
    const double d = v;
    if (roundMode == 1) {
        const double t = d >= 0.0 ? d + 0.5 : d - 0.5;
        int32_t r = int32_t(t);
        if (double(r) == t && (r % 2) != 0) r += d >= 0.0 ? -1 : 1;
        return int16_t(r);
    }
    return int16_t(int32_t(d));
}

template <typename T> T thresholdLess(T x, T threshold, T value) { return x < threshold ? value : x; }
template <typename T> T thresholdGreater(T x, T threshold, T value) { return x > threshold ? value : x; }

inline int16_t abs16s(int16_t x) {
    if (x == -32768) return 32767;
    return x < 0 ? int16_t(-x) : x;
}

// dst(x, y) = f(src(x, y)), rows top first.
template <typename S, typename D, typename F>
void convertImage(const testimg::GuardedImage<S>& src, testimg::GuardedImage<D>& dst, F f) {
    for (int32_t y = 0; y < src.height(); ++y)
        for (int32_t x = 0; x < src.width(); ++x) dst.set(x, y, f(src.get(x, y)));
}

// In place on raw bytes: row y starts rowAdvance * y bytes after origin, rows top first, so
// overlapping rows see the results of the rows above them.
template <typename T, typename F>
void inPlace(unsigned char* origin, int32_t width, int32_t height, int64_t rowAdvance, F f) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            unsigned char* p = origin + y * rowAdvance + int64_t(x) * int64_t(sizeof(T));
            T v;
            std::memcpy(&v, p, sizeof v);
            v = f(v);
            std::memcpy(p, &v, sizeof v);
        }
}

}  // namespace ref
