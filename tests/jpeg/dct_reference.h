// Plain models of the JPEG block steps for the tests: the fixed-point transforms written
// literally, one row or column at a time in natural order, in 64-bit arithmetic (the inverse
// wraps to 32 bits before each shift and to 16 bits between passes, as its arithmetic is
// defined), and the textbook DCT and inverse DCT in double precision.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace ref {

using Block = std::array<int16_t, 64>;

inline int64_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
inline int16_t low16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }

// q = round(v / 2^s), ties to even, for any 64-bit v.
inline int64_t roundHalfEven(int64_t v, int s) {
    const int64_t floorQ = v >> s;  // arithmetic: floor
    const int64_t rest = v - (floorQ << s);
    const int64_t half = int64_t{1} << (s - 1);
    if (rest > half || (rest == half && (floorQ & 1))) return floorQ + 1;
    return floorQ;
}

inline int64_t sat16(int64_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Largest |5681 * e4| of the last forward transform's second pass: shows that a test block
// really drives that product past the signed 32-bit range.
inline int64_t g_maxOdd3Product = 0;

// One forward 1-D transform, exactly as written, without any wrapping.
inline void fdct1d(const int64_t x[8], bool firstPass, int64_t y[8]) {
    const int64_t R = firstPass ? 2048 : 1048576;
    const int S = firstPass ? 12 : 21;
    const int64_t s07 = x[0] + x[7], s16 = x[1] + x[6], s25 = x[2] + x[5], s34 = x[3] + x[4];
    const int64_t d07 = x[0] - x[7], d16 = x[1] - x[6], d25 = x[2] - x[5], d34 = x[3] - x[4];
    const int64_t a0 = s07 + s34, a3 = s07 - s34, a1 = s16 + s25, a2 = s16 - s25;
    if (firstPass) {
        y[0] = (a0 + a1) * 8;
        y[4] = (a0 - a1) * 8;
    } else {
        y[0] = (a0 + a1 + 32) >> 6;
        y[4] = (a0 - a1 + 32) >> 6;
    }
    const int64_t z = (a2 + a3) * 17734;
    y[2] = (z + 25080 * a3 + R) >> S;
    y[6] = (z - 60547 * a2 + R) >> S;
    const int64_t ta = (d07 * 46341 + 2048) >> 12, tb = (d34 * 46341 + 2048) >> 12;
    const int64_t P = 8 * (d16 + d25), M = 8 * (d16 - d25);
    const int64_t e1 = ta + P, e2 = ta - P, e3 = tb + M, e4 = tb - M;
    const int64_t z1 = (e1 + e3) * 799;
    y[1] = (z1 + 3218 * e1 + R) >> S;
    y[7] = (z1 - 4816 * e3 + R) >> S;
    const int64_t z2 = (e2 + e4) * 3406;
    y[3] = (z2 - 5681 * e4 + R) >> S;
    y[5] = (z2 - 1130 * e2 + R) >> S;
    if (!firstPass && std::llabs(5681 * e4) > g_maxOdd3Product) g_maxOdd3Product = std::llabs(5681 * e4);
}

// Level shift, rows, columns, quantization: the whole forward step.
inline Block forward(const uint8_t* src, int32_t srcStep, const uint16_t* fwdTable) {
    g_maxOdd3Product = 0;
    int16_t b[64];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) b[8 * r + c] = int16_t(src[ptrdiff_t(r) * srcStep + c] - 128);
    for (int r = 0; r < 8; ++r) {
        int64_t x[8], y[8];
        for (int j = 0; j < 8; ++j) x[j] = b[8 * r + j];
        fdct1d(x, true, y);
        for (int k = 0; k < 8; ++k) b[8 * r + k] = low16(y[k]);
    }
    for (int c = 0; c < 8; ++c) {
        int64_t x[8], y[8];
        for (int j = 0; j < 8; ++j) x[j] = b[8 * j + c];
        fdct1d(x, false, y);
        for (int k = 0; k < 8; ++k) b[8 * k + c] = low16(y[k]);
    }
    Block out{};
    for (int i = 0; i < 64; ++i) out[i] = int16_t(sat16(roundHalfEven(int64_t{b[i]} * fwdTable[i], 15)));
    return out;
}

// One inverse 1-D transform: 32-bit two's-complement arithmetic, so every value is wrapped to
// 32 bits before it is shifted (wrapping sums and products only at the end gives the same low
// 32 bits).
inline void idct1d(const int64_t X[8], bool firstPass, int64_t y[8]) {
    const int64_t R = firstPass ? 2048 : 1048576;
    const int S = firstPass ? 12 : 21;
    const int64_t r3 = 27246 * (X[3] + X[5]) - 9041 * X[5];
    const int64_t q3 = 27246 * (X[3] + X[5]) - 45451 * X[3];
    const int64_t t = 6393 * (X[1] + X[7]);
    const int64_t r1 = t + 25746 * X[1], q1 = t - 38531 * X[7];
    const int64_t P = r1 - r3, Q = q1 - q3, Sum = P + Q, Dif = P - Q;
    const int64_t B = (wrap32(r1 + r3 + 2048) >> 12) * 5793;
    const int64_t A = (wrap32(q1 + q3 + 2048) >> 12) * 5793;
    const int64_t E0a = (X[0] + X[4]) * 32768, E1a = (X[0] - X[4]) * 32768;
    const int64_t t2 = 17734 * (X[2] + X[6]);
    const int64_t m2 = t2 + 25080 * X[2], m6 = t2 - 60547 * X[6];
    const int64_t E0 = E0a + m2, E3 = E0a - m2, E1 = E1a + m6, E2 = E1a - m6;
    auto out = [&](int64_t v) { return wrap32(v + R) >> S; };
    y[0] = out(E0 + B);
    y[7] = out(E0 - B);
    y[1] = out(E1 + Sum);
    y[6] = out(E1 - Sum);
    y[2] = out(E2 + Dif);
    y[5] = out(E2 - Dif);
    y[3] = out(E3 + A);
    y[4] = out(E3 - A);
}

// Dequantization, columns, rows, level shift: the whole inverse step, samples in natural order.
inline std::array<uint8_t, 64> inverse(const int16_t* coef, const uint16_t* invTable) {
    int16_t b[64];
    for (int i = 0; i < 64; ++i) b[i] = int16_t(sat16(int64_t{coef[i]} * int16_t(invTable[i])));
    for (int c = 0; c < 8; ++c) {
        int64_t x[8], y[8];
        for (int j = 0; j < 8; ++j) x[j] = b[8 * j + c];
        idct1d(x, true, y);
        for (int k = 0; k < 8; ++k) b[8 * k + c] = low16(y[k]);
    }
    for (int r = 0; r < 8; ++r) {
        int64_t x[8], y[8];
        for (int j = 0; j < 8; ++j) x[j] = b[8 * r + j];
        idct1d(x, false, y);
        for (int k = 0; k < 8; ++k) b[8 * r + k] = low16(y[k]);
    }
    std::array<uint8_t, 64> out{};
    for (int i = 0; i < 64; ++i) out[i] = uint8_t(b[i] + 128 < 0 ? 0 : b[i] + 128 > 255 ? 255 : b[i] + 128);
    return out;
}

inline double cu(int k) { return k == 0 ? 1.0 / std::sqrt(2.0) : 1.0; }
inline double basis(int n, int k) { return std::cos((2 * n + 1) * k * std::numbers::pi / 16.0); }

// F(u, v) = 1/4 c(u) c(v) sum over x, y of (f(x, y) - 128) cos((2x+1)u pi/16) cos((2y+1)v pi/16),
// at index 8v + u; x is the column, y the row.
inline std::array<double, 64> textbookDct(const uint8_t* src, int32_t srcStep) {
    std::array<double, 64> F{};
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double s = 0.0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    s += (src[ptrdiff_t(y) * srcStep + x] - 128.0) * basis(x, u) * basis(y, v);
            F[8 * v + u] = 0.25 * cu(u) * cu(v) * s;
        }
    return F;
}

// f(x, y) = 1/4 sum over u, v of c(u) c(v) F(u, v) cos((2x+1)u pi/16) cos((2y+1)v pi/16),
// without the level shift, at index 8y + x.
inline std::array<double, 64> textbookIdct(const int16_t* F) {
    std::array<double, 64> f{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double s = 0.0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) s += cu(u) * cu(v) * F[8 * v + u] * basis(x, u) * basis(y, v);
            f[8 * y + x] = 0.25 * s;
        }
    return f;
}

}  // namespace ref
