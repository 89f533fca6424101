// The baseline row kernels of the convert table (convert_rows.h): SSE2 on x86, where every
// 16 bytes take a handful of instructions, and plain loops of the element rules elsewhere.
//
// The float conversions run under the default floating-point environment (common/fp_env.h: the
// exports open with the guard), which the SSE2 blocks rely on: cvtps2dq rounds to nearest, ties
// to even, and the invalid operation that NaNs and out-of-range values raise is masked, so the
// instruction returns its marker 0x80000000 instead of trapping.
#include "convert/convert_rows.h"

#include "common/kernel_versions.h"

#if KELVOR_X86
#include <emmintrin.h>
#endif

namespace kelvor::convert_baseline {

#if KELVOR_X86
namespace {

__m128i load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four floats to 16-bit integers, saturated, by the conversion given (rounding or truncating):
// min(32767, v) caps large values and +inf and keeps a NaN (the instruction returns its second
// operand when either is a NaN); the conversion gives the integer itself for every capped value
// from -2^31 up, and 0x80000000 for a NaN, -inf and anything below -2^31; the signed
// saturating pack then turns everything at or below -32768, that marker included, into -32768.
// So each lane is the saturated, converted value of the rule.
template <typename Convert> void floatsTo16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, Convert cvt,
                                             int16_t (*element)(float)) {
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 4, out, 2, n)) {
        const __m128 high = _mm_set1_ps(32767.0f);
        for (; n - i >= 8; i += 8) {
            const __m128 a = _mm_min_ps(high, _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * i)));
            const __m128 b = _mm_min_ps(high, _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * i + 16)));
            store(out + 2 * i, _mm_packs_epi32(cvt(a), cvt(b)));
        }
    }
    elementTail<float, int16_t>(in, out, i, n, element);
}

// Threshold rows: x where keep(x, t) is set, else the value, in whole 16-byte blocks, then the
// elements left over by the element rule f. Where the value is the threshold itself (as in
// every export), the row is clamp(x, t) instead: the maximum for the raising rows (x < t gives
// t) and the minimum for the lowering rows.
template <typename T, typename Keep, typename Clamp, typename F>
void thresholdRow(const unsigned char* in, unsigned char* out, ptrdiff_t n, T threshold, T value, __m128i t,
                  __m128i v, Keep keep, Clamp clamp, F f) {
    constexpr ptrdiff_t kSize = sizeof(T), kLanes = 16 / kSize;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, kSize, out, kSize, n)) {
        if (threshold == value) {
            for (; n - i >= kLanes; i += kLanes) store(out + kSize * i, clamp(load(in + kSize * i), t));
        } else {
            for (; n - i >= kLanes; i += kLanes) {
                const __m128i x = load(in + kSize * i);
                const __m128i k = keep(x, t);
                store(out + kSize * i, _mm_or_si128(_mm_and_si128(k, x), _mm_andnot_si128(k, v)));
            }
        }
    }
    elementTail<T, T>(in, out, i, n, f);
}

}  // namespace
#endif

void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
#if KELVOR_X86
    if (blocksKeepElementOrder(in, 1, out, 2, n)) {
        const __m128i zero = _mm_setzero_si128();
        for (; n - i >= 16; i += 16) {
            const __m128i x = load(in + i);
            store(out + 2 * i, _mm_unpacklo_epi8(x, zero));
            store(out + 2 * i + 16, _mm_unpackhi_epi8(x, zero));
        }
    }
#endif
    elementTail<uint8_t, int16_t>(in, out, i, n, rule::widen8u16s);
}

// The unsigned saturating pack clamps signed 16-bit lanes to 0..255: the rule itself.
void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
#if KELVOR_X86
    if (blocksKeepElementOrder(in, 2, out, 1, n)) {
        for (; n - i >= 16; i += 16) store(out + i, _mm_packus_epi16(load(in + 2 * i), load(in + 2 * i + 16)));
    }
#endif
    elementTail<int16_t, uint8_t>(in, out, i, n, rule::clamp16s8u);
}

// Each lane sign-extended (the value in the high half of a 32-bit lane, shifted down
// arithmetically), then converted exactly.
void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
#if KELVOR_X86
    if (blocksKeepElementOrder(in, 2, out, 4, n)) {
        const __m128i zero = _mm_setzero_si128();
        for (; n - i >= 8; i += 8) {
            const __m128i x = load(in + 2 * i);
            const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(zero, x), 16);
            const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(zero, x), 16);
            _mm_storeu_ps(reinterpret_cast<float*>(out + 4 * i), _mm_cvtepi32_ps(lo));
            _mm_storeu_ps(reinterpret_cast<float*>(out + 4 * i + 16), _mm_cvtepi32_ps(hi));
        }
    }
#endif
    elementTail<int16_t, float>(in, out, i, n, rule::widen16s32f);
}

void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
#if KELVOR_X86
    floatsTo16s(in, out, n, [](__m128 v) { return _mm_cvttps_epi32(v); }, rule::truncate32f16s);
#else
    elementTail<float, int16_t>(in, out, 0, n, rule::truncate32f16s);
#endif
}

void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
#if KELVOR_X86
    floatsTo16s(in, out, n, [](__m128 v) { return _mm_cvtps_epi32(v); }, rule::nearest32f16s);
#else
    elementTail<float, int16_t>(in, out, 0, n, rule::nearest32f16s);
#endif
}

// Unsigned 8-bit order from the unsigned minimum and maximum: x >= t exactly where
// max(x, t) == x, and x <= t where min(x, t) == x.
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    auto f = [=](uint8_t x) { return x < threshold ? value : x; };
#if KELVOR_X86
    thresholdRow<uint8_t>(
        in, out, n, threshold, value, _mm_set1_epi8(char(threshold)), _mm_set1_epi8(char(value)),
        [](__m128i x, __m128i t) { return _mm_cmpeq_epi8(_mm_max_epu8(x, t), x); }, _mm_max_epu8, f);
#else
    elementTail<uint8_t, uint8_t>(in, out, 0, n, f);
#endif
}

void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    auto f = [=](uint8_t x) { return x > threshold ? value : x; };
#if KELVOR_X86
    thresholdRow<uint8_t>(
        in, out, n, threshold, value, _mm_set1_epi8(char(threshold)), _mm_set1_epi8(char(value)),
        [](__m128i x, __m128i t) { return _mm_cmpeq_epi8(_mm_min_epu8(x, t), x); }, _mm_min_epu8, f);
#else
    elementTail<uint8_t, uint8_t>(in, out, 0, n, f);
#endif
}

// Signed 16-bit lanes: x >= t exactly where max(x, t) == x, x <= t where min(x, t) == x.
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    auto f = [=](int16_t x) { return x < threshold ? value : x; };
#if KELVOR_X86
    thresholdRow<int16_t>(
        in, out, n, threshold, value, _mm_set1_epi16(threshold), _mm_set1_epi16(value),
        [](__m128i x, __m128i t) { return _mm_cmpeq_epi16(_mm_max_epi16(x, t), x); }, _mm_max_epi16, f);
#else
    elementTail<int16_t, int16_t>(in, out, 0, n, f);
#endif
}

void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    auto f = [=](int16_t x) { return x > threshold ? value : x; };
#if KELVOR_X86
    thresholdRow<int16_t>(
        in, out, n, threshold, value, _mm_set1_epi16(threshold), _mm_set1_epi16(value),
        [](__m128i x, __m128i t) { return _mm_cmpeq_epi16(_mm_min_epi16(x, t), x); }, _mm_min_epi16, f);
#else
    elementTail<int16_t, int16_t>(in, out, 0, n, f);
#endif
}

// |x| saturated: max(x, 0 - x) with the saturating subtraction, which gives 32767 for -32768.
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t i = 0;
#if KELVOR_X86
    if (blocksKeepElementOrder(in, 2, out, 2, n)) {
        const __m128i zero = _mm_setzero_si128();
        for (; n - i >= 8; i += 8) {
            const __m128i x = load(in + 2 * i);
            store(out + 2 * i, _mm_max_epi16(x, _mm_subs_epi16(zero, x)));
        }
    }
#endif
    elementTail<int16_t, int16_t>(in, out, i, n, rule::abs16s);
}

}  // namespace kelvor::convert_baseline
