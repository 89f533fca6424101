// The AVX2 versions of the row reductions (stats_rows.h), built with the instruction-set
// versions only; every header comes before the region (common/kernel_versions.h). They are the
// baseline's loops on 32-byte vectors with four vectors (128 bytes) per step.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "stats/stats_rows.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

using V = __m256i;
using H = __m128i;

V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
H load16(const void* p) { return _mm_loadu_si128(static_cast<const H*>(p)); }

V minBytes(V a, V b) { return _mm256_min_epu8(a, b); }
V maxBytes(V a, V b) { return _mm256_max_epu8(a, b); }
H minBytes(H a, H b) { return _mm_min_epu8(a, b); }
H maxBytes(H a, H b) { return _mm_max_epu8(a, b); }

template <typename Op> uint8_t foldBytes(H v, Op op) {
    v = op(v, _mm_srli_si128(v, 8));
    v = op(v, _mm_srli_si128(v, 4));
    v = op(v, _mm_srli_si128(v, 2));
    v = op(v, _mm_srli_si128(v, 1));
    return uint8_t(_mm_cvtsi128_si32(v));
}
template <typename Op> uint8_t foldBytes(V v, Op op) {
    return foldBytes(op(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)), op);
}

// op(accumulator 0 or 1, vector) over row[0 .. n) for n >= 32, the last vector ending at the
// row's end (the extremes take an element twice without harm).
template <typename Step> void overBytes(const uint8_t* row, size_t n, Step step) {
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        step(0, load(row + i));
        step(1, load(row + i + 32));
        step(0, load(row + i + 64));
        step(1, load(row + i + 96));
    }
    for (; i + 32 <= n; i += 32) step(0, load(row + i));
    if (i < n) step(1, load(row + n - 32));
}

// Rows of 16 .. 31 bytes: two 16-byte vectors, the second ending at the row's end.
template <typename Op> uint8_t reduceShort(const uint8_t* row, size_t n, uint8_t start, Op op) {
    return foldBytes(op(op(load16(row), load16(row + n - 16)), _mm_set1_epi8(char(start))), op);
}

uint8_t scalarMin(const uint8_t* row, size_t n, uint8_t lo) {
    for (size_t i = 0; i < n; ++i) lo = row[i] < lo ? row[i] : lo;
    return lo;
}
uint8_t scalarMax(const uint8_t* row, size_t n, uint8_t hi) {
    for (size_t i = 0; i < n; ++i) hi = row[i] > hi ? row[i] : hi;
    return hi;
}

constexpr size_t kCountSteps8 = 127;   // two byte counters gain at most 2 per step: below 256
constexpr size_t kCountSteps16 = 4096;  // 16-bit counters: far below 32767

}  // namespace

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) {
    if (n < 32) return n < 16 ? scalarMin(row, n, lo) : reduceShort(row, n, lo, [](H a, H b) { return minBytes(a, b); });
    V acc[2] = {_mm256_set1_epi8(char(lo)), _mm256_set1_epi8(char(lo))};
    overBytes(row, n, [&](int k, V v) { acc[k] = minBytes(acc[k], v); });
    return foldBytes(minBytes(acc[0], acc[1]), [](H a, H b) { return minBytes(a, b); });
}

uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) {
    if (n < 32) return n < 16 ? scalarMax(row, n, hi) : reduceShort(row, n, hi, [](H a, H b) { return maxBytes(a, b); });
    V acc[2] = {_mm256_set1_epi8(char(hi)), _mm256_set1_epi8(char(hi))};
    overBytes(row, n, [&](int k, V v) { acc[k] = maxBytes(acc[k], v); });
    return foldBytes(maxBytes(acc[0], acc[1]), [](H a, H b) { return maxBytes(a, b); });
}

Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) {
    if (n < 32) {
        if (n < 16) return {scalarMin(row, n, e.lo), scalarMax(row, n, e.hi)};
        return {reduceShort(row, n, e.lo, [](H a, H b) { return minBytes(a, b); }),
                reduceShort(row, n, e.hi, [](H a, H b) { return maxBytes(a, b); })};
    }
    V lo[2] = {_mm256_set1_epi8(char(e.lo)), _mm256_set1_epi8(char(e.lo))};
    V hi[2] = {_mm256_set1_epi8(char(e.hi)), _mm256_set1_epi8(char(e.hi))};
    overBytes(row, n, [&](int k, V v) {
        lo[k] = minBytes(lo[k], v);
        hi[k] = maxBytes(hi[k], v);
    });
    return {foldBytes(minBytes(lo[0], lo[1]), [](H a, H b) { return minBytes(a, b); }),
            foldBytes(maxBytes(hi[0], hi[1]), [](H a, H b) { return maxBytes(a, b); })};
}

uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    if (n < 32) {
        uint32_t c = 0;
        for (size_t i = 0; i < n; ++i) c += uint32_t(uint8_t(row[i] - base) <= span);
        return c;
    }
    // Lanes outside the span, as in the baseline: v - base + 128 > span + 128 as signed bytes.
    const V shift = _mm256_set1_epi8(char(uint8_t(128 - base)));
    const V limit = _mm256_set1_epi8(char(uint8_t(span ^ 0x80)));
    auto outside = [&](V v) { return _mm256_cmpgt_epi8(_mm256_add_epi8(v, shift), limit); };
    const V zero = _mm256_setzero_si256();
    V sums = zero;  // four 64-bit lanes
    size_t i = 0;
    while (i + 128 <= n) {
        V c0 = zero, c1 = zero;
        for (size_t k = 0; k < kCountSteps8 && i + 128 <= n; ++k, i += 128) {
            c0 = _mm256_sub_epi8(c0, outside(load(row + i)));
            c1 = _mm256_sub_epi8(c1, outside(load(row + i + 32)));
            c0 = _mm256_sub_epi8(c0, outside(load(row + i + 64)));
            c1 = _mm256_sub_epi8(c1, outside(load(row + i + 96)));
        }
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(c0, zero));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(c1, zero));
    }
    V c = zero;  // at most 4 more vectors
    for (; i + 32 <= n; i += 32) c = _mm256_sub_epi8(c, outside(load(row + i)));
    if (i < n) c = _mm256_sub_epi8(c, _mm256_and_si256(outside(load(row + n - 32)), load(kTailLanes + (n - i))));
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(c, zero));
    const H half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    // Each 64-bit lane holds at most n, below 2^31; every element was looked at once.
    return uint32_t(n) - (uint32_t(_mm_cvtsi128_si32(half)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(half, 8))));
}

// Lanes outside the span as in the baseline: v + (0x8000 - base) > span ^ 0x8000 as signed values.
uint32_t countInSpan16s(const void* rowStart, size_t n, int16_t base, uint16_t span) {
    const auto* row = static_cast<const unsigned char*>(rowStart);
    if (n < 16) {
        uint32_t c = 0;
        for (size_t i = 0; i < n; ++i) {
            int16_t x;
            __builtin_memcpy(&x, row + 2 * i, 2);
            c += uint32_t(uint16_t(uint16_t(x) - uint16_t(base)) <= span);
        }
        return c;
    }
    const V shift = _mm256_set1_epi16(int16_t(uint16_t(0x8000u - uint16_t(base))));
    const V limit = _mm256_set1_epi16(int16_t(uint16_t(span ^ 0x8000u)));
    const V ones = _mm256_set1_epi16(1);
    auto outside = [&](V v) { return _mm256_cmpgt_epi16(_mm256_add_epi16(v, shift), limit); };
    const V zero = _mm256_setzero_si256();
    V sums = zero;  // eight 32-bit lanes
    size_t i = 0;   // elements
    while (i + 64 <= n) {
        V c0 = zero, c1 = zero;
        for (size_t k = 0; k < kCountSteps16 && i + 64 <= n; ++k, i += 64) {
            c0 = _mm256_sub_epi16(c0, outside(load(row + 2 * i)));
            c1 = _mm256_sub_epi16(c1, outside(load(row + 2 * i + 32)));
            c0 = _mm256_sub_epi16(c0, outside(load(row + 2 * i + 64)));
            c1 = _mm256_sub_epi16(c1, outside(load(row + 2 * i + 96)));
        }
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(_mm256_add_epi16(c0, c1), ones));
    }
    V c = zero;  // at most 4 more vectors
    for (; i + 16 <= n; i += 16) c = _mm256_sub_epi16(c, outside(load(row + 2 * i)));
    if (i < n)
        c = _mm256_sub_epi16(c, _mm256_and_si256(outside(load(row + 2 * (n - 16))), load(kTailLanes + 2 * (n - i))));
    sums = _mm256_add_epi32(sums, _mm256_madd_epi16(c, ones));
    H half = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    half = _mm_add_epi32(half, _mm_srli_si128(half, 8));
    half = _mm_add_epi32(half, _mm_srli_si128(half, 4));
    return uint32_t(n) - uint32_t(_mm_cvtsi128_si32(half));
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
