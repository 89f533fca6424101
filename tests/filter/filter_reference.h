// Plain per-pixel models of the two filters, written from their rules without any of the
// library's structure: one destination pixel at a time, the kernel applied mirrored.
#pragma once

#include <cstdint>
#include <vector>

#include "filter_source.h"
#include "kelvorfuncs.h"

namespace filtertest {

struct FilterArgs {
    ImageSize kernelSize;
    ImagePoint anchor;
    int32_t divisor;
};

// Coefficient K[i][j].
inline int32_t coef(const std::vector<int32_t>& k, const FilterArgs& a, int64_t i, int64_t j) {
    return k[size_t(i * a.kernelSize.width + j)];
}

// 8u: T = sum of K[i][j] * S(x + ax - j, y + ay - i) modulo 2^32, then the divisor's rule.
inline uint8_t reference8u(const FilterSource<uint8_t>& s, const std::vector<int32_t>& k, const FilterArgs& a,
                           int32_t x, int32_t y) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < a.kernelSize.height; ++i)
        for (int64_t j = 0; j < a.kernelSize.width; ++j)
            sum += uint32_t(coef(k, a, i, j)) * uint32_t(s.at(x + a.anchor.x - j, y + a.anchor.y - i));
    const int64_t t = int32_t(sum);
    const int32_t d = a.divisor;
    if (d == 1) return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
    if (d > 1 && (d & (d - 1)) == 0) {
        int shift = 0;
        while ((int64_t{1} << shift) < d) ++shift;
        if (t <= 0) return 0;
        const int64_t q = (t + 1) >> shift;
        return uint8_t(q > 255 ? 255 : q);
    }
    const float reciprocal = float(1.0 / double(d));
    const double v = double(t) * double(reciprocal);
    if (v <= 0.0) return 0;
    const double r = v + 0.5;
    if (r >= 255.0) return 255;
    return uint8_t(int32_t(r));
}

// 16s coefficients: single(K), times single(1 / divisor) in double and rounded to single unless
// the divisor is 1.
inline std::vector<float> scaledKernel(const std::vector<int32_t>& k, int32_t divisor) {
    const float s = float(1.0 / double(divisor));
    std::vector<float> out;
    for (int32_t c : k) out.push_back(divisor == 1 ? float(c) : float(double(float(c)) * double(s)));
    return out;
}

// 16s: a double sum over the window read top row first, left to right, each source value
// times the coefficient mirrored to it; then half away from zero and saturation.
inline int16_t reference16s(const FilterSource<int16_t>& s, const std::vector<float>& scaled, const FilterArgs& a,
                            int32_t x, int32_t y) {
    const int64_t kW = a.kernelSize.width, kH = a.kernelSize.height;
    double acc = 0.0;
    for (int64_t r = 0; r < kH; ++r)
        for (int64_t c = 0; c < kW; ++c) {
            const int16_t v = s.at(x + a.anchor.x - (kW - 1) + c, y + a.anchor.y - (kH - 1) + r);
            acc += double(v) * double(scaled[size_t((kH - 1 - r) * kW + (kW - 1 - c))]);
        }
    const double rounded = acc > 0 ? acc + 0.5 : acc < 0 ? acc - 0.5 : 0.0;
    if (rounded > 32767.0) return 32767;
    if (rounded < -32768.0) return -32768;
    return int16_t(rounded);
}

}  // namespace filtertest
