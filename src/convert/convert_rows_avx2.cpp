// The AVX2 row kernels of the convert table (convert_rows.h), built with the instruction-set
// versions only: the baseline's steps on 32-byte vectors. The packs of 256-bit registers work
// within each 128-bit half, so a pack of two registers holds their halves interleaved, which
// the 64-bit permutation 0xD8 puts back in order; a widening of 16 bytes to 32 is in order.
// Elements outside whole blocks, and rows whose overlap the blocks cannot handle, go to the
// baseline kernel, which gives the element-order result for them.
//
// Only the kernel code is compiled inside the AVX2 region; every header comes before it
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/convert_rows.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2::convert_rows {
namespace {

using V = __m256i;

V load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
__m128i loadHalf(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(unsigned char* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
V inOrder(V packed) { return _mm256_permute4x64_epi64(packed, 0xD8); }

// The conversion of the float rows: in the current rounding (which the guard of the export
// makes round to nearest, ties to even) or truncating.
template <bool kNearest> __m256i toInt32(__m256 v) {
    return kNearest ? _mm256_cvtps_epi32(v) : _mm256_cvttps_epi32(v);
}

// As the baseline's floatsTo16s, on sixteen floats at a time; returns the elements done.
template <bool kNearest> ptrdiff_t floatsTo16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
    const __m256 high = _mm256_set1_ps(32767.0f);
    for (; n - i >= 16; i += 16) {
        const __m256 a = _mm256_min_ps(high, _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4 * i)));
        const __m256 b = _mm256_min_ps(high, _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4 * i + 32)));
        store(out + 2 * i, inOrder(_mm256_packs_epi32(toInt32<kNearest>(a), toInt32<kNearest>(b))));
    }
    return i;
}

// Where x is kept, as in the baseline: x >= t exactly where max(x, t) == x (raising rows), and
// x <= t where min(x, t) == x (lowering rows); unsigned for 8 bits, signed for 16.
template <typename T, bool kRaise> V keep(V x, V t) {
    if constexpr (sizeof(T) == 1)
        return _mm256_cmpeq_epi8(kRaise ? _mm256_max_epu8(x, t) : _mm256_min_epu8(x, t), x);
    else
        return _mm256_cmpeq_epi16(kRaise ? _mm256_max_epi16(x, t) : _mm256_min_epi16(x, t), x);
}

// clamp(x, t): the maximum for the raising rows, the minimum for the lowering rows.
template <typename T, bool kRaise> V clamp(V x, V t) {
    if constexpr (sizeof(T) == 1)
        return kRaise ? _mm256_max_epu8(x, t) : _mm256_min_epu8(x, t);
    else
        return kRaise ? _mm256_max_epi16(x, t) : _mm256_min_epi16(x, t);
}

// Whole blocks of a threshold row; the blend takes x where keep has set the byte's top bit, else
// the value; where the value is the threshold itself (every export), the row is clamp(x, t), as
// in the baseline. Returns the elements done.
template <typename T, bool kRaise>
ptrdiff_t thresholdBlocks(const unsigned char* in, unsigned char* out, ptrdiff_t n, T threshold, T value) {
    constexpr ptrdiff_t kSize = sizeof(T), kLanes = 32 / kSize;
    if (!blocksKeepElementOrder(in, kSize, out, kSize, n)) return 0;
    const V t = kSize == 1 ? _mm256_set1_epi8(char(threshold)) : _mm256_set1_epi16(int16_t(threshold));
    const V v = kSize == 1 ? _mm256_set1_epi8(char(value)) : _mm256_set1_epi16(int16_t(value));
    ptrdiff_t i = 0;
    if (threshold == value) {
        for (; n - i >= kLanes; i += kLanes) store(out + kSize * i, clamp<T, kRaise>(load(in + kSize * i), t));
        return i;
    }
    for (; n - i >= kLanes; i += kLanes) {
        const V x = load(in + kSize * i);
        store(out + kSize * i, _mm256_blendv_epi8(v, x, keep<T, kRaise>(x, t)));
    }
    return i;
}

}  // namespace

void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 1, out, 2, n)) {
        for (; n - i >= 32; i += 32) {
            store(out + 2 * i, _mm256_cvtepu8_epi16(loadHalf(in + i)));
            store(out + 2 * i + 32, _mm256_cvtepu8_epi16(loadHalf(in + i + 16)));
        }
    }
    convert_baseline::widen8u16s(in + i, out + 2 * i, n - i);
}

void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 1, n)) {
        for (; n - i >= 32; i += 32) store(out + i, inOrder(_mm256_packus_epi16(load(in + 2 * i), load(in + 2 * i + 32))));
    }
    convert_baseline::clamp16s8u(in + 2 * i, out + i, n - i);
}

void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 4, n)) {
        for (; n - i >= 16; i += 16) {
            const __m256 lo = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(loadHalf(in + 2 * i)));
            const __m256 hi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(loadHalf(in + 2 * i + 16)));
            _mm256_storeu_ps(reinterpret_cast<float*>(out + 4 * i), lo);
            _mm256_storeu_ps(reinterpret_cast<float*>(out + 4 * i + 32), hi);
        }
    }
    convert_baseline::widen16s32f(in + 2 * i, out + 4 * i, n - i);
}

void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    const ptrdiff_t i = blocksKeepElementOrder(in, 4, out, 2, n) ? floatsTo16s<false>(in, out, n) : 0;
    convert_baseline::truncate32f16s(in + 4 * i, out + 2 * i, n - i);
}

void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    const ptrdiff_t i = blocksKeepElementOrder(in, 4, out, 2, n) ? floatsTo16s<true>(in, out, n) : 0;
    convert_baseline::nearest32f16s(in + 4 * i, out + 2 * i, n - i);
}

void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    const ptrdiff_t i = thresholdBlocks<uint8_t, true>(in, out, n, threshold, value);
    convert_baseline::raise8u(in + i, out + i, n - i, threshold, value);
}

void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    const ptrdiff_t i = thresholdBlocks<uint8_t, false>(in, out, n, threshold, value);
    convert_baseline::lower8u(in + i, out + i, n - i, threshold, value);
}

void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    const ptrdiff_t i = thresholdBlocks<int16_t, true>(in, out, n, threshold, value);
    convert_baseline::raise16s(in + 2 * i, out + 2 * i, n - i, threshold, value);
}

void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    const ptrdiff_t i = thresholdBlocks<int16_t, false>(in, out, n, threshold, value);
    convert_baseline::lower16s(in + 2 * i, out + 2 * i, n - i, threshold, value);
}

// max(x, -32767) first, so that the magnitude of -32768 comes out as 32767.
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 2, n)) {
        const V low = _mm256_set1_epi16(-32767);
        for (; n - i >= 16; i += 16) store(out + 2 * i, _mm256_abs_epi16(_mm256_max_epi16(load(in + 2 * i), low)));
    }
    convert_baseline::abs16s(in + 2 * i, out + 2 * i, n - i);
}

}  // namespace kelvor::avx2::convert_rows

KELVOR_END_ISA
#endif
