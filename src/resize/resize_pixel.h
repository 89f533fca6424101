// What the 8u and 16u twins of the resize kernels differ in: the sample range and the
// fixed-point scales of the linear passes, and how a byte step becomes an element step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/image_access.h"

namespace kelvor {

template <typename T> struct ResizePixel;

// Linear weights are 14-bit (16384 = one whole weight). 8u rows keep 6 fraction bits between the
// passes: sample * 16384 >> 8 = sample * 64, so a row value is at most 255 * 64 = 16320 and the
// blend's 14-bit weight brings it to 20 fraction bits, rounded off at the end.
template <> struct ResizePixel<uint8_t> {
    static constexpr int32_t kMax = 255;
    static constexpr int32_t kRowShift = 8;
    static constexpr int32_t kRowRound = 1 << (kRowShift - 1);      // 128
    static constexpr int32_t kBlendShift = 20;
    static constexpr int32_t kBlendRound = 1 << (kBlendShift - 1);  // 524288
};

// 16u rows are whole samples after either pass: each pass divides its 14-bit weight out again.
// Largest sum: 65535 * 16384 + 8192 < 2^30.
template <> struct ResizePixel<uint16_t> {
    static constexpr int32_t kMax = 65535;
    static constexpr int32_t kRowShift = 14;
    static constexpr int32_t kRowRound = 1 << (kRowShift - 1);      // 8192
    static constexpr int32_t kBlendShift = 14;
    static constexpr int32_t kBlendRound = 1 << (kBlendShift - 1);  // 8192
};

// The kernels move between rows in whole elements. A 16u byte step loses its odd byte (201
// bytes step by 100 elements); a step of 1 byte becomes 0, so every row is the first row.
template <typename T> inline int32_t elementStep(int32_t byteStep) {
    return byteStep / int32_t(sizeof(T));
}

// Row `row` (counted from `origin`, may be -1) of an image whose rows are `elemStep` elements
// apart. The index is widened before it is multiplied, so rows may lie more than 2 GiB apart.
template <typename T> inline T* elementRow(T* origin, int32_t row, int32_t elemStep) {
    return rowAt(origin, ptrdiff_t{row}, elemStep * int32_t(sizeof(T)));
}

}  // namespace kelvor
