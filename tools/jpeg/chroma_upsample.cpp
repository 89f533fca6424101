// Linear interpolation with centred siting. Output sample x of an axis with ratio r lies at
// source coordinate (x + 1/2) / r - 1/2 = (2x + 1 - r) / (2r). With n = 2x + 1 - r, the
// neighbours are i0 = floor(n / 2r) and i0 + 1, and the weight of i0 + 1 is (n - 2r i0) / 2r.
// For r = 2 this gives the familiar 3/4 and 1/4 weights. The vertical pass keeps its sums
// (weights out of 2 ry) in 16 bits, at most 255 * 8; the horizontal pass divides the total by
// 2 rx * 2 ry with rounding to nearest (half up).
#include "chroma_upsample.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvor::tool {
namespace {

std::vector<CentredUpsampler::Tap> taps(int32_t count, int32_t r, int32_t srcCount) {
    std::vector<CentredUpsampler::Tap> t(static_cast<size_t>(count));
    for (int32_t x = 0; x < count; ++x) {
        const int32_t n = 2 * x + 1 - r;
        // Floor division: n is negative only for x = 0 with r >= 2.
        const int32_t i0 = n >= 0 ? n / (2 * r) : -((-n + 2 * r - 1) / (2 * r));
        const int32_t w1 = n - 2 * r * i0;
        t[x] = {std::clamp(i0, 0, srcCount - 1), std::clamp(i0 + 1, 0, srcCount - 1), 2 * r - w1, w1};
    }
    return t;
}

// The common ratio 2 across: output 2k mixes source k - 1 and k as 1:3, output 2k + 1 mixes k
// and k + 1 as 3:1; the sums carry the vertical weights too (out of 4), so the total is out of
// 16. Interior samples in a branch-free loop, the two ends through the clamped neighbours.
void horizontal2(const uint16_t* m, int32_t srcWidth, uint8_t* out, int32_t width) {
    const auto at = [&](int32_t k) { return m[std::clamp(k, 0, srcWidth - 1)]; };
    const auto pair = [&](int32_t k) {
        if (2 * k < width) out[2 * k] = static_cast<uint8_t>((at(k - 1) + 3 * at(k) + 8) >> 4);
        if (2 * k + 1 < width) out[2 * k + 1] = static_cast<uint8_t>((3 * at(k) + at(k + 1) + 8) >> 4);
    };
    pair(0);
    int32_t k = 1;
#if defined(__SSE2__)
    // Eight source samples give sixteen outputs; the sums stay below 2^12 in 16 bits.
    const __m128i eight = _mm_set1_epi16(8);
    for (; k + 8 < srcWidth; k += 8) {
        const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k - 1));
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k + 1));
        const __m128i cur3 = _mm_add_epi16(_mm_add_epi16(cur, cur), cur);
        const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(prev, cur3), eight), 4);
        const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(next, cur3), eight), 4);
        const __m128i bytes = _mm_packus_epi16(_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), bytes);
    }
#endif
    for (; k + 1 < srcWidth; ++k) {
        out[2 * k] = static_cast<uint8_t>((m[k - 1] + 3 * m[k] + 8) >> 4);
        out[2 * k + 1] = static_cast<uint8_t>((3 * m[k] + m[k + 1] + 8) >> 4);
    }
    if (srcWidth > 1) pair(srcWidth - 1);
}

}  // namespace

CentredUpsampler::CentredUpsampler(int32_t srcWidth, int32_t srcHeight, int32_t rx, int32_t ry, int32_t width,
                                   int32_t height)
    : srcWidth_(srcWidth), width_(width), rx_(rx), ry_(ry), cols_(taps(width, rx, srcWidth)),
      rows_(taps(height, ry, srcHeight)), mixed_(static_cast<size_t>(srcWidth)) {}

void CentredUpsampler::row(const uint8_t* a, const uint8_t* b, int32_t y, uint8_t* out) const {
    const Tap& ty = rows_[y];
    uint16_t* m = mixed_.data();
    const uint16_t w0 = static_cast<uint16_t>(ty.w0), w1 = static_cast<uint16_t>(ty.w1);
    for (int32_t x = 0; x < srcWidth_; ++x) m[x] = static_cast<uint16_t>(w0 * a[x] + w1 * b[x]);
    if (rx_ == 2 && ry_ <= 2) {
        // Vertical weights out of 2 ry = 4 when ry is 2; out of 2 for ry 1, so double them.
        if (ry_ == 1)
            for (int32_t x = 0; x < srcWidth_; ++x) m[x] = static_cast<uint16_t>(m[x] * 2);
        horizontal2(m, srcWidth_, out, width_);
        return;
    }
    const int32_t denominator = 4 * rx_ * ry_;
    for (int32_t x = 0; x < width_; ++x) {
        const Tap& tx = cols_[x];
        out[x] = static_cast<uint8_t>((tx.w0 * m[tx.i0] + tx.w1 * m[tx.i1] + denominator / 2) / denominator);
    }
}

Plane8 upsampleCentred(const Plane8& src, int32_t srcWidth, int32_t srcHeight, int32_t rx, int32_t ry,
                       int32_t width, int32_t height) {
    CentredUpsampler up(srcWidth, srcHeight, rx, ry, width, height);
    Plane8 out = makePlane<uint8_t>(width, height);
    for (int32_t y = 0; y < height; ++y) up.row(src, y, out.row(y));
    return out;
}

}  // namespace kelvor::tool
