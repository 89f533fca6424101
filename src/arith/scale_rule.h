// The result scale of the Sfs operations: the exact value v of a pixel (a sum, difference or
// product, at most 2^30 in magnitude) becomes v * 2^-scaleFactor, rounded to nearest with ties
// to even, saturated to the element type. The rule splits into paths by scaleFactor, and each
// export picks its path once per call; every path is a functor that one row loop instantiates,
// so no row loop tests scaleFactor per pixel.
//
//   scaleFactor = 0                      v
//   0 < scaleFactor <= zero bound        roundShiftEven(v, scaleFactor)
//   scaleFactor > zero bound             0 for every pixel: |v| / 2^scaleFactor < 1/2, or an
//                                        exact 1/2 whose even neighbour is 0
//   0 < -scaleFactor < sign bound        v * 2^-scaleFactor
//   -scaleFactor >= sign bound           only the sign of v matters: |v| * 2^n is beyond the
//                                        element range for every v != 0
// Saturation follows every path, as a min/max pair.
#pragma once

#include <algorithm>
#include <cstdint>

#include "arith/round_shift_even.h"
#include "arith/set_region.h"
#include "kelvorfuncs.h"

namespace kelvor {

template <typename T> struct PixelTraits;
template <> struct PixelTraits<int16_t> {
    static constexpr int32_t kMin = -32768;
    static constexpr int32_t kMax = 32767;
};
template <> struct PixelTraits<uint8_t> {
    static constexpr int32_t kMin = 0;
    static constexpr int32_t kMax = 255;
};

template <typename T> inline int32_t clampTo(int32_t v) {
    return std::min(std::max(v, PixelTraits<T>::kMin), PixelTraits<T>::kMax);
}
template <typename T> inline T saturate(int32_t v) { return static_cast<T>(clampTo<T>(v)); }

// The paths of the rule. Each maps the exact value to one that saturation then clamps.
struct KeepExact {
    int32_t operator()(int32_t v) const { return v; }
};

struct RoundShift {
    int32_t s;  // 1 .. zero bound (at most 30: |v| + 2^29 stays within 32 bits)
    int32_t operator()(int32_t v) const { return roundShiftEven(v, s); }
};

// v * 2^n for 0 < n < sign bound. v is saturated first: saturating before or after a
// multiplication by 2^n >= 1 gives the same final result, and it bounds the product by
// 2^15 * 2^15 = 2^30 whatever the operation. The shift is done on the unsigned bit pattern,
// whose conversion back is exact because the product fits.
template <typename T> struct ShiftUp {
    int32_t n;
    int32_t operator()(int32_t v) const {
        return static_cast<int32_t>(static_cast<uint32_t>(clampTo<T>(v)) << n);
    }
};

// -1, 0 or 1 times 2^16, which lies beyond both ends of every element range.
struct SignOnly {
    int32_t operator()(int32_t v) const { return std::clamp(v, -1, 1) * 65536; }
};

struct ScaleBounds {
    int32_t zero;  // scaleFactor above this: every result is 0
    int32_t sign;  // -scaleFactor at or above this: every result is the sign's saturation value
};

// ShiftUp's budget: a saturated 16-bit value times 2^(sign bound - 1) must fit 32 bits.
inline constexpr int32_t kMaxSignBound = 16;

inline Status setRegion(int16_t value, int16_t* dst, int32_t dstStep, ImageSize roi) {
    return setRegion_16s(value, dst, dstStep, roi);
}
inline Status setRegion(uint8_t value, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    return setRegion_8u(value, dst, dstStep, roi);
}

// Runs run(path) once with the functor of scaleFactor's path, or fills the destination with 0
// above the zero bound (without reading any source). -scaleFactor is formed in 64 bits, since
// scaleFactor may be -2^31.
template <typename T, typename Run>
inline Status applyScaleRule(ScaleFactor scaleFactor, ScaleBounds bounds, T* dst, int32_t dstStep,
                             ImageSize roi, Run run) {
    if (scaleFactor == 0) {
        run(KeepExact{});
        return StatusOk;
    }
    if (scaleFactor > 0) {
        if (scaleFactor > bounds.zero) return setRegion(T{0}, dst, dstStep, roi);
        run(RoundShift{scaleFactor});
        return StatusOk;
    }
    const int64_t n = -int64_t{scaleFactor};
    if (n >= bounds.sign) {
        run(SignOnly{});
        return StatusOk;
    }
    run(ShiftUp<T>{static_cast<int32_t>(n)});
    return StatusOk;
}

}  // namespace kelvor
