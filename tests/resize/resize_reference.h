// A direct model of the general resize engine, written from the documented formulas: for every
// destination pixel it works out the source coordinates, integer parts, weights or fractions and
// reads the source samples it needs, with no tables and no row buffers kept between pixels. Tests
// compare the engine with it exactly.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelvorfuncs.h"

namespace resizeref {

struct Call {
    const void* src;
    ImageSize srcSize;
    int32_t srcStep;
    ImageRect srcRoi;
    int32_t dstStep;
    ImageSize dstRoiSize;
    double xFactor;
    double yFactor;
    Interpolation interpolation;  // 1, 2 or 4
};

enum class Method { Nearest, Linear, Cubic };

inline Method methodOf(const Call& c) {
    Method m = c.interpolation == InterpolationNearest ? Method::Nearest
               : c.interpolation == InterpolationLinear ? Method::Linear
                                                        : Method::Cubic;
    if (c.srcSize.width < 2 || c.srcSize.height < 2) return Method::Nearest;
    if (m == Method::Cubic && (c.srcSize.width < 4 || c.srcSize.height < 4)) return Method::Linear;
    return m;
}

// One axis of the mapping.
struct Axis {
    int64_t roi;                   // trimmed region length
    int64_t origin;                // region start in the image
    int64_t image;                 // image length
    int64_t count;                 // destination positions produced
    std::vector<double> position;  // source coordinate of each destination position
};

inline Axis axisOf(Method m, int32_t roiStart, int32_t roiLength, int32_t imageLength, double factor,
                   int32_t dstLength) {
    Axis a;
    a.origin = roiStart;
    a.image = imageLength;
    a.roi = std::min<int64_t>(roiLength, int64_t{imageLength} - roiStart);
    const double p = double(a.roi) * factor;
    const double n = std::trunc(p + 1e-7);
    a.count = n >= double(dstLength) ? dstLength : (n < 1.0 ? 1 : int64_t(n));

    double scale = p > 1.0 ? double(a.roi - 1) * (1.0 / (p - 1.0)) : 0.0;
    double start = 0.0;
    if (m == Method::Nearest) {
        const double r = 1.0 / factor;
        const bool whole = factor >= 1.0 ? std::trunc(factor) == factor : std::trunc(r) == r;
        if (whole) {
            scale = r;
        } else {
            start = 0.5;
        }
    }
    double c = start;  // a running sum, as documented
    for (int64_t j = 0; j < a.count; ++j) {
        a.position.push_back(c);
        c += scale;
    }
    return a;
}

// trunc(c + 1e-7), in 64 bits (tests keep coordinates small and non-negative).
inline int64_t wholePart(double c) { return int64_t(std::trunc(c + 1e-7)); }

template <typename T> struct Source {
    const unsigned char* origin;
    ptrdiff_t rowBytes;  // element step in bytes: a 16u step loses its odd byte
    T at(int64_t row, int64_t col) const {
        T v;
        std::memcpy(&v, origin + row * rowBytes + col * ptrdiff_t(sizeof(T)), sizeof v);
        return v;
    }
};

inline constexpr int32_t maxOf(uint8_t) { return 255; }
inline constexpr int32_t maxOf(uint16_t) { return 65535; }

// Nearest: the copied pixel, clamped into the region.
inline int64_t nearestIndex(const Axis& a, int64_t j) { return std::clamp<int64_t>(wholePart(a.position[j]), 0, a.roi - 1); }

// Linear: the first of two pixels and the weight of the second.
struct LinearTap {
    int64_t index;
    int32_t weight;
};
inline LinearTap linearTapOf(const Axis& a, int64_t j) {
    const int64_t last = a.image - 1 - a.origin;
    const double c = a.position[j];
    const int64_t i = std::min(wholePart(c), last);
    if (i == last) return {last - 1, 16384};
    return {i, int32_t(std::trunc((c - double(i)) * 16384.0 + 1e-7))};
}

template <typename T> int32_t linearHorizontal(const Source<T>& s, int64_t row, const LinearTap& x) {
    const int32_t sum = int32_t(s.at(row, x.index)) * (16384 - x.weight) + int32_t(s.at(row, x.index + 1)) * x.weight;
    return sizeof(T) == 1 ? (sum + 128) >> 8 : (sum + 8192) >> 14;
}

template <typename T> T linearPixel(const Source<T>& s, const LinearTap& y, const LinearTap& x) {
    const int32_t upper = linearHorizontal(s, y.index, x);
    const int32_t lower = linearHorizontal(s, y.index + 1, x);
    const int32_t sum = y.weight * lower + (16384 - y.weight) * upper;
    return T(sizeof(T) == 1 ? (sum + 524288) >> 20 : (sum + 8192) >> 14);
}

// Cubic: the centre pixel of four and the position measured from it, as a float.
struct CubicTap {
    int64_t index;
    float t;
};
inline CubicTap cubicTapOf(const Axis& a, int64_t j) {
    const int64_t last = a.image - 1 - a.origin;
    const double c = a.position[j];
    int64_t i = std::min(wholePart(c), last);
    const int64_t inImage = i + a.origin;
    if (inImage == a.image - 1) return {i - 2, 2.0f};
    if (inImage == 0) {
        i += 1;
    } else if (inImage == a.image - 2) {
        i -= 1;
    }
    return {i, float(c - double(i))};
}

inline const double kThird = double(std::bit_cast<float>(uint32_t{0x3EAAAAAB}));

template <typename T> float cubicHorizontal(const Source<T>& s, int64_t row, const CubicTap& x) {
    const double a = s.at(row, x.index - 1), c = s.at(row, x.index), e = s.at(row, x.index + 1),
                 g = s.at(row, x.index + 2);
    const double t = x.t;
    const double D1 = c - a;
    const double D2 = (e - c) - D1;
    const double D3 = ((c - (e + e)) + g) - D2;
    const double S = t + 1.0;
    const double Q = (S * t) * 0.5;
    const double R = (Q * (t + (-1.0))) * kThird;
    return float(((a + R * D3) + Q * D2) + S * D1);
}

template <typename T> T cubicPixel(const Source<T>& s, const CubicTap& y, const CubicTap& x) {
    const double a = cubicHorizontal(s, y.index - 1, x), b = cubicHorizontal(s, y.index, x),
                 c = cubicHorizontal(s, y.index + 1, x), d = cubicHorizontal(s, y.index + 2, x);
    const double t = y.t;
    const double S = t + 1.0;
    const double Q = (S * t) * 0.5;
    const double R = ((t + (-1.0)) * Q) * kThird;
    const double D1 = b - a;
    const double D2 = (c - b) - D1;
    const double D3 = (((d - c) - c) + b) - D2;
    const double v = ((a + D3 * R) + D2 * Q) + D1 * S;
    const double n = std::trunc(v + 1e-7);
    return T(std::clamp(n, 0.0, double(maxOf(T{}))));
}

// The expected destination: `dst` holds the destination region's bytes before the call (its
// first pixel at dst[0]) and receives the pixels the engine writes, row after row.
template <typename T> void resize(const Call& c, unsigned char* dst) {
    const Method m = methodOf(c);
    const Axis x = axisOf(m, c.srcRoi.x, c.srcRoi.width, c.srcSize.width, c.xFactor, c.dstRoiSize.width);
    const Axis y = axisOf(m, c.srcRoi.y, c.srcRoi.height, c.srcSize.height, c.yFactor, c.dstRoiSize.height);
    const ptrdiff_t e = sizeof(T);
    const Source<T> s{static_cast<const unsigned char*>(c.src) + ptrdiff_t(c.srcRoi.y) * c.srcStep + c.srcRoi.x * e,
                      ptrdiff_t(c.srcStep / e) * e};
    const ptrdiff_t dstRowBytes = ptrdiff_t(c.dstStep / e) * e;
    for (int64_t i = 0; i < y.count; ++i) {
        for (int64_t j = 0; j < x.count; ++j) {
            T v;
            switch (m) {
                case Method::Nearest: v = s.at(nearestIndex(y, i), nearestIndex(x, j)); break;
                case Method::Linear: v = linearPixel(s, linearTapOf(y, i), linearTapOf(x, j)); break;
                default: v = cubicPixel(s, cubicTapOf(y, i), cubicTapOf(x, j)); break;
            }
            std::memcpy(dst + i * dstRowBytes + j * e, &v, sizeof v);
        }
    }
}

// Columns and rows the engine produces.
inline ImageSize producedSize(const Call& c) {
    const Method m = methodOf(c);
    return {int32_t(axisOf(m, c.srcRoi.x, c.srcRoi.width, c.srcSize.width, c.xFactor, c.dstRoiSize.width).count),
            int32_t(axisOf(m, c.srcRoi.y, c.srcRoi.height, c.srcSize.height, c.yFactor, c.dstRoiSize.height).count)};
}

}  // namespace resizeref
