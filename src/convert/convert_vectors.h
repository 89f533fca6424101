// The row kernels of the convert table (convert_rows.h) as vector code, written once over an
// instruction-set wrapper V (simd_sse2.h, simd_avx2.h, simd_neon.h) and instantiated by
// convert_rows_baseline.cpp, convert_rows_avx2.cpp and convert_rows_neon.cpp. Each kernel runs whole vectors where
// blocksKeepElementOrder allows and leaves the elements after them, and rows it does not allow,
// to the element rule (elementTail).
//
// The float conversions run under the default floating-point environment (common/fp_env.h: the
// exports open with the guard), which the vectors rely on: the conversion to 32-bit integers
// rounds to nearest, ties to even, and the invalid operation that NaNs and out-of-range values
// raise is masked, so the conversion returns its marker 0x80000000 instead of trapping.
//
// Templates only: the including file decides the instruction set they are compiled for, and
// instantiates them with its own wrapper only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/convert_rows.h"

namespace kelvor::vec {

// Two vectors out per vector of source bytes.
template <class V> void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    constexpr ptrdiff_t kLanes = V::kBytes;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 1, out, 2, n)) {
        for (; n - i >= kLanes; i += kLanes) {
            typename V::I low, high;
            V::loadWiden8To16U(in + i, low, high);
            V::store(out + 2 * i, low);
            V::store(out + 2 * i + V::kBytes, high);
        }
    }
    elementTail<uint8_t, int16_t>(in, out, i, n, rule::widen8u16s);
}

// The unsigned saturating pack clamps signed 16-bit lanes to 0..255: the rule itself.
template <class V> void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    constexpr ptrdiff_t kLanes = V::kBytes;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 1, n)) {
        for (; n - i >= kLanes; i += kLanes)
            V::store(out + i, V::pack16To8UInOrder(V::load(in + 2 * i), V::load(in + 2 * i + V::kBytes)));
    }
    elementTail<int16_t, uint8_t>(in, out, i, n, rule::clamp16s8u);
}

// Each element sign-extended, then converted exactly.
template <class V> void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    constexpr ptrdiff_t kLanes = V::kBytes / 2;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 4, n)) {
        for (; n - i >= kLanes; i += kLanes) {
            typename V::I low, high;
            V::loadWiden16To32(in + 2 * i, low, high);
            V::storeF(out + 4 * i, V::convert32ToF(low));
            V::storeF(out + 4 * i + V::kBytes, V::convert32ToF(high));
        }
    }
    elementTail<int16_t, float>(in, out, i, n, rule::widen16s32f);
}

// Floats to 16-bit integers, saturated, rounding to nearest or truncating: min(32767, v) caps
// large values and +inf and keeps a NaN (the minimum returns its second operand when either is a
// NaN); the conversion gives the integer itself for every capped value from -2^31 up, and
// 0x80000000 for a NaN, -inf and anything below -2^31; the signed saturating pack then turns
// everything at or below -32768, that marker included, into -32768. So each lane is the
// saturated, converted value of the rule.
template <class V, bool kNearest> void floatsTo16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    constexpr ptrdiff_t kLanes = V::kBytes / 2;  // two vectors of floats to one of results
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 4, out, 2, n)) {
        const typename V::F high = V::setF(32767.0f);
        for (; n - i >= kLanes; i += kLanes) {
            const typename V::F a = V::minF(high, V::loadF(in + 4 * i));
            const typename V::F b = V::minF(high, V::loadF(in + 4 * i + V::kBytes));
            if constexpr (kNearest)
                V::store(out + 2 * i, V::pack32To16InOrder(V::roundToInt32(a), V::roundToInt32(b)));
            else
                V::store(out + 2 * i, V::pack32To16InOrder(V::truncateToInt32(a), V::truncateToInt32(b)));
        }
    }
    elementTail<float, int16_t>(in, out, i, n, kNearest ? rule::nearest32f16s : rule::truncate32f16s);
}

template <class V> void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    floatsTo16s<V, false>(in, out, n);
}
template <class V> void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    floatsTo16s<V, true>(in, out, n);
}

// Where x is kept: x >= t exactly where max(x, t) == x (raising rows), x <= t exactly where
// min(x, t) == x (lowering rows); unsigned for 8 bits, signed for 16. clampTo is that maximum or
// minimum itself.
template <class V, typename T, bool kRaise> typename V::I clampTo(typename V::I x, typename V::I t) {
    if constexpr (sizeof(T) == 1)
        return kRaise ? V::max8U(x, t) : V::min8U(x, t);
    else
        return kRaise ? V::max16(x, t) : V::min16(x, t);
}
template <class V, typename T> typename V::I equalLanes(typename V::I a, typename V::I b) {
    if constexpr (sizeof(T) == 1)
        return V::equal8(a, b);
    else
        return V::equal16(a, b);
}
template <class V, typename T> typename V::I splat(T v) {
    if constexpr (sizeof(T) == 1)
        return V::set8(int8_t(v));
    else
        return V::set16(int16_t(v));
}

// Threshold rows: x where it is kept, else the value. Where the value is the threshold itself
// (as in every export), the row is clamp(x, t): the maximum for the raising rows (x < t gives t)
// and the minimum for the lowering rows.
template <class V, typename T, bool kRaise>
void thresholdRow(const unsigned char* in, unsigned char* out, ptrdiff_t n, T threshold, T value) {
    constexpr ptrdiff_t kSize = sizeof(T), kLanes = V::kBytes / kSize;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, kSize, out, kSize, n)) {
        const typename V::I t = splat<V>(threshold), v = splat<V>(value);
        if (threshold == value) {
            for (; n - i >= kLanes; i += kLanes)
                V::store(out + kSize * i, clampTo<V, T, kRaise>(V::load(in + kSize * i), t));
        } else {
            for (; n - i >= kLanes; i += kLanes) {
                const typename V::I x = V::load(in + kSize * i);
                V::store(out + kSize * i, V::select8(equalLanes<V, T>(clampTo<V, T, kRaise>(x, t), x), x, v));
            }
        }
    }
    elementTail<T, T>(in, out, i, n, rule::Threshold<T, kRaise>{threshold, value});
}

template <class V>
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    thresholdRow<V, uint8_t, true>(in, out, n, threshold, value);
}
template <class V>
void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    thresholdRow<V, uint8_t, false>(in, out, n, threshold, value);
}
template <class V>
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    thresholdRow<V, int16_t, true>(in, out, n, threshold, value);
}
template <class V>
void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    thresholdRow<V, int16_t, false>(in, out, n, threshold, value);
}

// |x| saturated (32767 for -32768), in the wrapper's form for its instruction set.
template <class V> void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    constexpr ptrdiff_t kLanes = V::kBytes / 2;
    ptrdiff_t i = 0;
    if (blocksKeepElementOrder(in, 2, out, 2, n)) {
        for (; n - i >= kLanes; i += kLanes) {
            const typename V::I x = V::load(in + 2 * i);
            V::store(out + 2 * i, V::absSat16(x));
        }
    }
    elementTail<int16_t, int16_t>(in, out, i, n, rule::abs16s);
}

}  // namespace kelvor::vec
