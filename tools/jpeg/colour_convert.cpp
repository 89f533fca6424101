// JFIF colour conversion:
//   Y  =  0.299 R + 0.587 G + 0.114 B
//   Cb = -0.168736 R - 0.331264 G + 0.5 B + 128
//   Cr =  0.5 R - 0.418688 G - 0.081312 B + 128
// and its inverse
//   R = Y + 1.402 (Cr - 128)
//   G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128)
//   B = Y + 1.772 (Cb - 128).
// Fixed point with 16-bit coefficients, so that SSE2's multiply-add of 16-bit pairs
// (pmaddwd) does two products per lane: the forward coefficients carry 15 fractional bits,
// each row adjusted to sum to exactly 2^15 (Y) or 0 (Cb, Cr) so gray stays gray (R = G = B = v
// gives Y = v, Cb = Cr = 128); the inverse ones carry 14 (1.772 * 2^15 would not fit 16 bits).
// A coefficient is off by at most 2^-16 (forward) or 2^-15 (inverse) per unit, which moves a
// result by less than 0.012 before its rounding. Sums are rounded to nearest (half up: >> of a
// negative sum floors) and saturated to 0..255. The SSE2 and the plain loops compute the same.
#include "colour_convert.h"
#include "colour_to_rgb.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvor::tool {
namespace {

constexpr int32_t kYr = 9798;    // 0.299 * 2^15 = 9797.6
constexpr int32_t kYg = 19235;   // 0.587 * 2^15 = 19234.8
constexpr int32_t kYb = 3735;    // 0.114 * 2^15 = 3735.6, rounded down: 9798 + 19235 + 3735 = 2^15
constexpr int32_t kCbR = 5529;   // 0.168736 * 2^15 = 5529.1
constexpr int32_t kCbG = 10855;  // 0.331264 * 2^15 = 10854.9; 5529 + 10855 = 2^14
constexpr int32_t kCrG = 13720;  // 0.418688 * 2^15 = 13719.6
constexpr int32_t kCrB = 2664;   // 0.081312 * 2^15 = 2664.4; 13720 + 2664 = 2^14
constexpr int32_t kHalf15 = 1 << 14;
constexpr int32_t kRCr = 22970;  // 1.402 * 2^14 = 22970.0
constexpr int32_t kGCb = 5638;   // 0.344136 * 2^14 = 5638.2
constexpr int32_t kGCr = 11700;  // 0.714136 * 2^14 = 11700.4
constexpr int32_t kBCb = 29032;  // 1.772 * 2^14 = 29032.4
constexpr int32_t kHalf14 = 1 << 13;

inline uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Y, Cb, Cr of one pixel. Cb and Cr: the 128 offset is added after the shift, which is exact
// since it is a multiple of 2^15; the sums reach 255.5 (pure blue, pure red) before rounding.
inline void forwardPixel(int32_t R, int32_t G, int32_t B, uint8_t& y, uint8_t& cb, uint8_t& cr) {
    y = clampByte((kYr * R + kYg * G + kYb * B + kHalf15) >> 15);
    cb = clampByte(((-kCbR * R - kCbG * G + 16384 * B + kHalf15) >> 15) + 128);
    cr = clampByte(((16384 * R - kCrG * G - kCrB * B + kHalf15) >> 15) + 128);
}

inline void inversePixel(int32_t Y, int32_t Cb, int32_t Cr, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int32_t cb = Cb - 128, cr = Cr - 128;
    r = clampByte(Y + ((kRCr * cr + kHalf14) >> 14));
    g = clampByte(Y + ((-kGCb * cb - kGCr * cr + kHalf14) >> 14));
    b = clampByte(Y + ((kBCb * cb + kHalf14) >> 14));
}

#if defined(__SSE2__)
// Two 16-bit coefficients (a for the even lanes, b for the odd) for pmaddwd.
inline __m128i pair(int32_t a, int32_t b) {
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(a)) |
                                               static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// Eight 32-bit results (two vectors) packed to eight bytes with saturation to 0..255.
inline __m128i packBytes(__m128i lo, __m128i hi) {
    const __m128i words = _mm_packs_epi32(lo, hi);
    return _mm_packus_epi16(words, words);
}

inline __m128i load8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Pixels x .. x + 7 of the forward conversion: (R, G) pairs and (B, 1) pairs through pmaddwd.
void forward8(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    const __m128i R = load8(r), G = load8(g), B = load8(b), one = _mm_set1_epi16(1);
    const __m128i rgLo = _mm_unpacklo_epi16(R, G), rgHi = _mm_unpackhi_epi16(R, G);
    const __m128i b1Lo = _mm_unpacklo_epi16(B, one), b1Hi = _mm_unpackhi_epi16(B, one);
    const __m128i offset = _mm_set1_epi32(128);
    const auto channel = [&](__m128i crg, __m128i cb1, bool centred) {
        __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rgLo, crg), _mm_madd_epi16(b1Lo, cb1)), 15);
        __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rgHi, crg), _mm_madd_epi16(b1Hi, cb1)), 15);
        if (centred) {
            lo = _mm_add_epi32(lo, offset);
            hi = _mm_add_epi32(hi, offset);
        }
        return packBytes(lo, hi);
    };
    store8(y, channel(pair(kYr, kYg), pair(kYb, kHalf15), false));
    store8(cb, channel(pair(-kCbR, -kCbG), pair(16384, kHalf15), true));
    store8(cr, channel(pair(16384, -kCrG), pair(-kCrB, kHalf15), true));
}

// Pixels x .. x + 7 of the inverse conversion: R, G and B in the low eight bytes of three vectors.
inline void inverse8(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, __m128i& r, __m128i& g, __m128i& b) {
    const __m128i c128 = _mm_set1_epi16(128), one = _mm_set1_epi16(1);
    const __m128i Y = load8(y), Cb = _mm_sub_epi16(load8(cb), c128), Cr = _mm_sub_epi16(load8(cr), c128);
    const __m128i yLo = _mm_unpacklo_epi16(Y, _mm_setzero_si128()), yHi = _mm_unpackhi_epi16(Y, _mm_setzero_si128());
    const auto channel = [&](__m128i a, __m128i bb, __m128i coefficients) {
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, bb), coefficients);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, bb), coefficients);
        return packBytes(_mm_add_epi32(yLo, _mm_srai_epi32(lo, 14)), _mm_add_epi32(yHi, _mm_srai_epi32(hi, 14)));
    };
    r = channel(Cr, one, pair(kRCr, kHalf14));
    // G has two products and the rounding term: the pair (Cb, Cr) and then + half.
    const __m128i half = _mm_set1_epi32(kHalf14), cg = pair(-kGCb, -kGCr);
    const __m128i gLo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(Cb, Cr), cg), half);
    const __m128i gHi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(Cb, Cr), cg), half);
    g = packBytes(_mm_add_epi32(yLo, _mm_srai_epi32(gLo, 14)), _mm_add_epi32(yHi, _mm_srai_epi32(gHi, 14)));
    b = channel(Cb, one, pair(kBCb, kHalf14));
}

// Sixteen pixels of planar R, G, B interleaved to 48 bytes at `out`, and one more byte written:
// the pixels are widened to four bytes (R, G, B, 0) and stored four bytes at a time, each
// store overwriting the spare byte of the one before. So the byte after the 48 must belong to
// a later pixel of the row, which its own store then writes.
inline void storeRgb16Over(uint8_t* out, __m128i r, __m128i g, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
    const __m128i b0Lo = _mm_unpacklo_epi8(b, zero), b0Hi = _mm_unpackhi_epi8(b, zero);
    const __m128i quads[4] = {_mm_unpacklo_epi16(rgLo, b0Lo), _mm_unpackhi_epi16(rgLo, b0Lo),
                              _mm_unpacklo_epi16(rgHi, b0Hi), _mm_unpackhi_epi16(rgHi, b0Hi)};
    for (int j = 0; j < 4; ++j) {
        alignas(16) uint8_t px[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(px), quads[j]);
        for (int i = 0; i < 4; ++i) std::memcpy(out + 3 * (4 * j + i), px + 4 * i, 4);
    }
}
#endif

}  // namespace

void rgbToYcbcrRows(uint8_t* r, uint8_t* g, uint8_t* b, int32_t width) {
    int32_t x = 0;
#if defined(__SSE2__)
    // In place is safe: each group of eight is read completely before it is written.
    for (; x + 8 <= width; x += 8) forward8(r + x, g + x, b + x, r + x, g + x, b + x);
#endif
    for (; x < width; ++x) forwardPixel(r[x], g[x], b[x], r[x], g[x], b[x]);
}

void ycbcrToRgbRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int32_t width) {
    int32_t x = 0;
#if KELVOR_AVX2_BUILT
    // Whole 32-pixel blocks in AVX2 where the processor has it (the same bytes, a byte shuffle
    // for the interleave); the rest below.
    static const bool avx2 = processorHasAvx2();
    if (avx2) x = static_cast<int32_t>(avx2::ycbcrToRgbBlocks(y, cb, cr, rgb, width));
#endif
#if defined(__SSE2__)
    // Sixteen at a time while a later pixel takes the byte that the stores spill.
    for (; x + 16 < width; x += 16) {
        __m128i r0, g0, b0, r1, g1, b1;
        inverse8(y + x, cb + x, cr + x, r0, g0, b0);
        inverse8(y + x + 8, cb + x + 8, cr + x + 8, r1, g1, b1);
        storeRgb16Over(rgb + 3 * static_cast<ptrdiff_t>(x), _mm_unpacklo_epi64(r0, r1), _mm_unpacklo_epi64(g0, g1),
                       _mm_unpacklo_epi64(b0, b1));
    }
    alignas(16) uint8_t r[8], g[8], b[8];
    for (; x + 8 <= width; x += 8) {
        __m128i rv, gv, bv;
        inverse8(y + x, cb + x, cr + x, rv, gv, bv);
        store8(r, rv);
        store8(g, gv);
        store8(b, bv);
        uint8_t* out = rgb + 3 * static_cast<ptrdiff_t>(x);
        for (int i = 0; i < 8; ++i) {
            out[3 * i] = r[i];
            out[3 * i + 1] = g[i];
            out[3 * i + 2] = b[i];
        }
    }
#endif
    for (; x < width; ++x) {
        uint8_t* out = rgb + 3 * static_cast<ptrdiff_t>(x);
        inversePixel(y[x], cb[x], cr[x], out[0], out[1], out[2]);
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
