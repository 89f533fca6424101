// JFIF colour conversion:
//   Y  =  0.299 R + 0.587 G + 0.114 B
//   Cb = -0.168736 R - 0.331264 G + 0.5 B + 128
//   Cr =  0.5 R - 0.418688 G - 0.081312 B + 128
// and its inverse
//   R = Y + 1.402 (Cr - 128)
//   G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128)
//   B = Y + 1.772 (Cb - 128).
// Coefficients are scaled by 2^16 and rounded; each forward row of coefficients is adjusted so
// that it sums to exactly 65536 (Y) or 0 (Cb, Cr), so gray stays gray: R = G = B = v gives
// Y = v and Cb = Cr = 128 exactly. Sums stay below 2^25 in magnitude; the loops are plain
// element-wise integer arithmetic that the compiler vectorises.
#include "colour_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kelvor::tool {
namespace {

constexpr int32_t kHalf = 1 << 15;
constexpr int32_t kYr = 19595;  // 0.299 * 2^16 = 19595.26
constexpr int32_t kYg = 38470;  // 0.587 * 2^16 = 38469.63
constexpr int32_t kYb = 7471;   // 0.114 * 2^16 = 7471.10; 19595 + 38470 + 7471 = 65536
constexpr int32_t kCbR = 11059; // 0.168736 * 2^16 = 11058.2 (rounded up so the row sums to 0)
constexpr int32_t kCbG = 21709; // 0.331264 * 2^16 = 21709.8; 11059 + 21709 = 32768
constexpr int32_t kCrG = 27439; // 0.418688 * 2^16 = 27439.0
constexpr int32_t kCrB = 5329;  // 0.081312 * 2^16 = 5328.9; 27439 + 5329 = 32768
constexpr int32_t kRCr = 91881;  // 1.402 * 2^16 = 91881.5
constexpr int32_t kGCb = 22554;  // 0.344136 * 2^16 = 22553.6
constexpr int32_t kGCr = 46802;  // 0.714136 * 2^16 = 46801.9
constexpr int32_t kBCb = 116130; // 1.772 * 2^16 = 116129.8

inline uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

namespace {

// The conversions run on blocks of kBlock pixels through local arrays, which the compiler knows
// alias nothing, so the arithmetic vectorises; the in-place forward conversion reads a whole
// block before it writes any of it.
constexpr int32_t kBlock = 256;

void forwardBlock(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
                  uint8_t* __restrict y, uint8_t* __restrict cb, uint8_t* __restrict cr, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const int32_t R = r[x], G = g[x], B = b[x];
        // Y lies in 0 .. 255 * 65536 + half: never above 255 after the shift. Cb and Cr reach
        // 255.5 (pure blue, pure red) before rounding, hence their clamp; they are never
        // negative, since the sum with the 128 offset is at least 0.5 * 2^16.
        y[x] = static_cast<uint8_t>((kYr * R + kYg * G + kYb * B + kHalf) >> 16);
        cb[x] = static_cast<uint8_t>(std::min((-kCbR * R - kCbG * G + 32768 * B + (128 << 16) + kHalf) >> 16, 255));
        cr[x] = static_cast<uint8_t>(std::min((32768 * R - kCrG * G - kCrB * B + (128 << 16) + kHalf) >> 16, 255));
    }
}

void inverseBlock(const uint8_t* __restrict y, const uint8_t* __restrict cb, const uint8_t* __restrict cr,
                  uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const int32_t Y = y[x], Cb = cb[x] - 128, Cr = cr[x] - 128;
        // >> of a negative sum is an arithmetic shift (floor), so + half rounds to nearest.
        r[x] = clampByte(Y + ((kRCr * Cr + kHalf) >> 16));
        g[x] = clampByte(Y + ((-kGCb * Cb - kGCr * Cr + kHalf) >> 16));
        b[x] = clampByte(Y + ((kBCb * Cb + kHalf) >> 16));
    }
}

}  // namespace

void rgbToYcbcrRows(uint8_t* r, uint8_t* g, uint8_t* b, int32_t width) {
    alignas(32) uint8_t y[kBlock], cb[kBlock], cr[kBlock];
    for (int32_t x = 0; x < width; x += kBlock) {
        const int32_t n = std::min(kBlock, width - x);
        forwardBlock(r + x, g + x, b + x, y, cb, cr, n);
        std::memcpy(r + x, y, static_cast<size_t>(n));
        std::memcpy(g + x, cb, static_cast<size_t>(n));
        std::memcpy(b + x, cr, static_cast<size_t>(n));
    }
}

void ycbcrToRgbRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int32_t width) {
    alignas(32) uint8_t r[kBlock], g[kBlock], b[kBlock];
    for (int32_t x = 0; x < width; x += kBlock) {
        const int32_t n = std::min(kBlock, width - x);
        inverseBlock(y + x, cb + x, cr + x, r, g, b, n);
        interleaveRow(r, g, b, rgb + 3 * static_cast<ptrdiff_t>(x), n);
    }
}

void interleaveRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        out[3 * x] = a[x];
        out[3 * x + 1] = b[x];
        out[3 * x + 2] = c[x];
    }
}

}  // namespace kelvor::tool
